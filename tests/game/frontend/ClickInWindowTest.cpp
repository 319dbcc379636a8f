// The client in a real window (an X server of its own, Xvfb): the player's one click on Match, pressed and
// released within a millisecond, shorter than a frame, starts the search, and the client reaches the match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace Orvane {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ClickInWindow, AOneMillisecondClickOnMatchReachesTheMatch) {
  ASSERT_EQ(std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null"), 0)
      << "xvfb-run and xdotool are needed: scripts/bootstrap installs them (packages xvfb, xauth, xdotool)";
  // Its own folder: other runs of this test on the same machine must not share its output.
  const std::string dir = ::testing::TempDir() + "/orvane-click-in-window-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string script = std::string(ORVANE_SOURCE_DIR) + "/tests/game/frontend/ClickMatchInWindow.sh";
  // The script bounds its own waits; the timeout only stops a hung X server.
  // The server must not reset when its last client leaves: the client's display probe and the script's checks
  // each connect and leave, and a connection made while it resets is refused ("x11 not available") or lost.
  // Runs at once on one machine start their search for a free display at numbers of their own.
  const std::string firstDisplay = std::to_string(100 + getpid() % 5000);
  const std::string command = "timeout 200 xvfb-run -n " + firstDisplay + " -a -e '" + dir +
                              "/xvfb.txt' -s '-screen 0 1280x720x24 -noreset' '" + script + "' '" +
                              std::getenv("ORVANE_BIN_DIR") + "/apps/orvane/orvane' '" + dir + "' >'" + dir +
                              "/log.txt' 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = ReadAll(dir + "/log.txt") + "--- the X server's messages:\n" + ReadAll(dir + "/xvfb.txt");
  // Only a machine that cannot start an X server at all (the script never ran) skips.
  if (status != 0 && log.find("window test started") == std::string::npos) {
    GTEST_SKIP() << "xvfb-run could not start an X server here:\n" << log;
  }
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Searching for a match as Clicker"), std::string::npos) << "the click counted";
  EXPECT_NE(log.find("Match scene loaded"), std::string::npos);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Orvane
