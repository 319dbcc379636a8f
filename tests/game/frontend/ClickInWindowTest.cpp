// The client in a real window (an X server of its own, Xvfb): the player's one click on Match, pressed and
// released within a millisecond, shorter than a frame, starts the search, and the client reaches the match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Orvane {
namespace {

TEST(ClickInWindow, AOneMillisecondClickOnMatchReachesTheMatch) {
  ASSERT_EQ(std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null"), 0)
      << "xvfb-run and xdotool are needed (scripts/bootstrap installs them)";
  const std::string dir = ::testing::TempDir() + "/orvane-click-in-window";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string script = std::string(ORVANE_SOURCE_DIR) + "/tests/game/frontend/ClickMatchInWindow.sh";
  const std::string command = "timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' '" + script + "' '" +
                              std::getenv("ORVANE_BIN_DIR") + "/apps/orvane/orvane' '" + dir + "' >'" + dir +
                              "/log.txt' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(dir + "/log.txt");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_EQ(status, 0) << log.str();
  EXPECT_NE(log.str().find("Searching for a match as Clicker"), std::string::npos) << "the click counted";
  EXPECT_NE(log.str().find("Match scene loaded"), std::string::npos);
}

}  // namespace
}  // namespace Orvane
