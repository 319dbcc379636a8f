#include "support/ServerProcess.h"

#include <cstdlib>

namespace NetTest {

namespace {

std::vector<std::string> Arguments(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"--bind", "127.0.0.1", "--port", "0", "--log-level", "info"};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& options)
    : process_(ChildProcess::BuildDir() + "/apps/orvane-server/orvane-server", Arguments(options)) {}

uint16_t ServerProcess::Port() {
  // The match uses up the line, so callers should keep the port: a second call waits for another
  // such line.
  const std::string line = WaitForLine("listening on 127.0.0.1:", 10.0);
  const size_t colon = line.rfind(':');
  return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
}

}  // namespace NetTest
