/*
 * Runs a table of address texts through the client transport's parser and compares its verdict
 * and, for accepted texts, the host and port it wrote.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/transport/EnetClientTransport.h"

namespace Net {
namespace {

TEST(EnetClientTransportTest, AddressesAreHostColonPort) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"127.0.0.1:5055", true, "127.0.0.1", 5055}, {"play.example:1", true, "play.example", 1},
      {"127.0.0.1", false, "", 0},                  {":5055", false, "", 0},
      {"127.0.0.1:0", false, "", 0},                {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:50x", false, "", 0},              {"127.0.0.1:", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(EnetClientTransport::ParseAddress(c.text, host, port), c.ok);
    // Outputs are not compared for a refused text, so the empty host and port 0 in those rows are
    // fillers.
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

}  // namespace
}  // namespace Net
