/*
 * Exercises the preference store against real files in a directory of each test's own. Setters
 * change values in memory; they reach the disk through Save, when the store is destroyed, or after
 * a short delay while an application ticks. Most tests then open a second Prefs on the same path
 * to see what was really stored. The log passed to each store is captured where a test has to know
 * whether loading complained.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/log/LogCapture.h"
#include "engine/core/Application.h"
#include "engine/prefs/Prefs.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate
    // directories.
    dir = fs::temp_directory_path() /
          ("orvane-prefs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  int CountFilesStartingWith(const std::string& prefix) const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      // rfind with position 0 can only match at the very start, which makes this a prefix test.
      if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
    }
    return n;
  }

  fs::path dir;
  fs::path file;
  Base::Log log;
};

TEST_F(PrefsTest, MissingKeysReadAsZeroOrEmptyAndTypesStayApart) {
  Prefs prefs(file, log);
  EXPECT_FALSE(prefs.HasKey("Coins"));
  EXPECT_EQ(prefs.GetInt("Coins"), 0);
  EXPECT_EQ(prefs.GetFloat("Volume"), 0.0f);
  EXPECT_EQ(prefs.GetString("name"), "");
  prefs.SetInt("Coins", 250);
  prefs.SetString("name", "Ann");
  prefs.SetFloat("Volume", 0.75f);
  EXPECT_TRUE(prefs.HasKey("Coins"));
  EXPECT_EQ(prefs.GetInt("Coins"), 250);
  EXPECT_EQ(prefs.GetString("Coins"), "") << "an int is not a string";
  EXPECT_EQ(prefs.GetInt("name"), 0) << "a string is not an int";
  EXPECT_EQ(prefs.GetFloat("Volume"), 0.75f);
}

TEST_F(PrefsTest, SurvivesARestartWithTypesAndExtremes) {
  {
    // The inner block ends this store before the next one opens the file. Nothing here calls Save,
    // so the values depend on the destructor writing them.
    Prefs prefs(file, log);
    prefs.SetInt("min", INT32_MIN);
    prefs.SetInt("max", INT32_MAX);
    prefs.SetFloat("f", -1.5f);
    prefs.SetString("name", "Zoë \"the quick\"\n");
  }  // saved at exit
  Prefs again(file, log);
  EXPECT_EQ(again.GetInt("min"), INT32_MIN);
  EXPECT_EQ(again.GetInt("max"), INT32_MAX);
  EXPECT_EQ(again.GetFloat("f"), -1.5f);
  EXPECT_EQ(again.GetString("name"), "Zoë \"the quick\"\n");
}

TEST_F(PrefsTest, ApplicationSavesSoonAfterAChange) {
  // With dir as the profile directory the application's store is the same prefs.json that the
  // fixture calls file.
  Application app(ApplicationOptions{.profileDir = dir});
  app.prefs().SetInt("Coins", 7);
  app.Tick(0.1);
  EXPECT_FALSE(fs::exists(file)) << "a change waits a moment before it is written";
  // These ticks bring the total to about 1.1 seconds, so the write has to happen somewhere between
  // 0.1 and 1.1 seconds after the change.
  for (int i = 0; i < 10; ++i) app.Tick(0.1);
  ASSERT_TRUE(fs::exists(file));
  Prefs reader(file, log);
  EXPECT_EQ(reader.GetInt("Coins"), 7);
}

TEST_F(PrefsTest, CorruptOrUnreadableFilesAreMovedAsideAndLogged) {
  // In order: broken syntax, a top level that is not an object, a value without its type, an int
  // beyond 32 bits, a value with two types, and raw bytes. The last needs its explicit length
  // because it starts with a null byte, which would otherwise end the string at once.
  const std::string cases[] = {
      "{not json",
      "[1, 2, 3]",
      R"({"Coins": 5})",
      R"({"Coins": {"int": 99999999999}})",
      R"({"Coins": {"int": 1, "string": "x"}})",
      std::string("\0\1\2", 3),
  };
  for (const std::string& content : cases) {
    // Each case starts from an empty directory, so the count of moved files below is exactly this
    // case's own.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the content is on disk before the
    // store loads it.
    std::ofstream(file, std::ios::binary) << content;
    // The capture has to exist before the store, because the message is logged while loading.
    Base::LogCapture capture(log);
    Prefs prefs(file, log);
    EXPECT_FALSE(prefs.HasKey("Coins")) << content;
    EXPECT_TRUE(capture.Contains("is unreadable")) << content;
    EXPECT_FALSE(fs::exists(file)) << content;
    EXPECT_EQ(CountFilesStartingWith("prefs.json.corrupt-"), 1) << content;
    // A bad file must not leave the store unusable: new values can still be set, saved and read
    // back.
    prefs.SetInt("Coins", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(file, log).GetInt("Coins"), 1);
  }
}

TEST_F(PrefsTest, KillingTheWriterMidSaveNeverLosesTheStoredValues) {
  {
    Prefs prefs(file, log);
    prefs.SetString("name", "kept");
    prefs.SetInt("counter", 0);
    // A complete file has to exist before the first writer starts, otherwise an early kill could
    // leave nothing to read.
    ASSERT_TRUE(prefs.Save());
  }
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The writer saves as fast as it can until it is killed, sometimes between the temp file and the rename.
      Base::Log quiet;
      quiet.SetConsoleLevel(Base::LogLevel::Error);
      Prefs prefs(file, quiet);
      for (int i = 1; i < 1'000'000; ++i) {
        prefs.SetInt("counter", i);
        // The padding runs from 0 to 4095 characters, so successive saves differ in length and a
        // partly overwritten file would not parse.
        prefs.SetString("padding", std::string(static_cast<size_t>(i % 4096), 'x'));
        prefs.Save();
      }
      ::_exit(0);
    }
    // The delay grows from 3 ms in the first round to 25 ms in the last, so the kill lands at
    // different points of the writer's work.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 2));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure the writer is gone before the file is read, and leaves no
    // zombie process behind.
    int status = 0;
    ::waitpid(child, &status, 0);

    Base::LogCapture capture(log);
    Prefs reader(file, log);
    EXPECT_EQ(reader.GetString("name"), "kept") << "round " << round;
    // Only the key's presence is checked, since the number depends on how far the writer got.
    EXPECT_TRUE(reader.HasKey("counter")) << "round " << round;
    EXPECT_FALSE(capture.Contains("unreadable")) << "round " << round;
  }
}

TEST_F(PrefsTest, TwoApplicationsKeepTheirOwnPrefs) {
  Application first(ApplicationOptions{.profileDir = dir / "one"});
  Application second(ApplicationOptions{.profileDir = dir / "two"});
  first.prefs().SetString("name", "First");
  EXPECT_EQ(second.prefs().GetString("name"), "");
  second.prefs().SetString("name", "Second");
  EXPECT_EQ(first.prefs().GetString("name"), "First");
  // No frame runs and both applications are still alive below, so the files exist only because of
  // these explicit saves.
  EXPECT_TRUE(first.prefs().Save());
  EXPECT_TRUE(second.prefs().Save());
  EXPECT_EQ(Prefs(dir / "one" / "prefs.json", log).GetString("name"), "First");
  EXPECT_EQ(Prefs(dir / "two" / "prefs.json", log).GetString("name"), "Second");
}

}  // namespace
}  // namespace Engine
