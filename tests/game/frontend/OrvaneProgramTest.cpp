// The built `orvane` program's tool switches: a bad input script is refused before anything starts, and the
// dump is written after the last frame.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace Orvane {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with `args` in a folder of its own (profile included), headless and for few frames.
ProgramRun RunOrvane(const std::string& folder, const std::string& args) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string command = "cd '" + folder + "' && ORVANE_PROFILE_DIR='" + folder + "/profile' '" +
                              std::getenv("ORVANE_BIN_DIR") + "/apps/orvane/orvane' --headless " + args +
                              " >out.txt 2>err.txt";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = Slurp(folder + "/out.txt");
  run.err = Slurp(folder + "/err.txt");
  return run;
}

TEST(OrvaneProgram, ABadInputScriptIsRefusedWithItsLineBeforeTheRun) {
  const std::string script = ::testing::TempDir() + "/orvane-bad-script.txt";
  std::ofstream(script) << "# ok so far\n0 2 right\n2 2.5 jupm\n";
  const ProgramRun run =
      RunOrvane(::testing::TempDir() + "/orvane-bad-script", "--frames 600 --input-script " + script);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("orvane: " + script + ":3: \"jupm\" is not a key", 0), 0u) << run.err;
  EXPECT_EQ(run.out, "") << "nothing started";
}

TEST(OrvaneProgram, WritesTheDumpAfterTheLastFrame) {
  const std::string folder = ::testing::TempDir() + "/orvane-dump";
  const ProgramRun run = RunOrvane(folder, "--frames 4 --dump out/d.json");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json dump = nlohmann::json::parse(Slurp(folder + "/out/d.json"), nullptr, false);
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["scene"], "MainMenu") << "four frames do not reach a match";
  EXPECT_EQ(dump["frame"], 4);
}

}  // namespace
}  // namespace Orvane
