#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "base/log/Log.h"
#include "base/log/LogCapture.h"
#include "base/log/OneLine.h"

namespace Base {
namespace {

// The console output of a log, read back from a temporary file.
class ConsoleFile {
 public:
  // A tmpfile is removed when it is closed, so the fclose deleter also cleans up.
  ConsoleFile() : file_(std::tmpfile(), &std::fclose) {}
  std::FILE* stream() const { return file_.get(); }
  std::string Text() const {
    // Goes back to the start for reading. C also requires a repositioning or a flush between
    // writing and reading the same stream.
    std::rewind(file_.get());
    std::string text;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    for (int c = std::fgetc(file_.get()); c != EOF; c = std::fgetc(file_.get())) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

TEST(LogTest, ConsoleGetsLinesFromItsThresholdOnWithLevelAndPrefix) {
  // Declared before the log, so the stream is still open when the log is destroyed.
  ConsoleFile console;
  Log log(LogLevel::Warning);
  log.SetConsoleStream(console.stream());
  log.SetPrefix("[peer 1] ");
  log.Info("hidden");
  log.Warning("low on ", 3, " things");
  log.Error("broken");
  EXPECT_EQ(console.Text(), "[peer 1] [warning] low on 3 things\n[peer 1] [error] broken\n");
}

// Text from elsewhere (a peer's name, a room name) may hold line breaks and other control characters: each entry
// stays one line, so nobody can add a line of their own.
TEST(LogTest, AnEntryIsOneLineWhateverItQuotes) {
  ConsoleFile console;
  Log log(LogLevel::Info);
  log.SetConsoleStream(console.stream());
  LogCapture capture(log);
  const std::string name = std::string("Eve joined (3/6)\nFight!\r\n[error] forged\tby\x1b[2J a peer\x7f") + '\0' + "!";
  log.Info("Joined: ", name, " (caf\xc3\xa9)");
  const std::string expected =
      "Joined: Eve joined (3/6)\\nFight!\\r\\n[error] forged\\tby\\x1b[2J a peer\\x7f\\x00! (caf\xc3\xa9)";
  EXPECT_EQ(console.Text(), "[info] " + expected + "\n");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{expected});
  EXPECT_EQ(OneLine("plain text, caf\xc3\xa9"), "plain text, caf\xc3\xa9");
}

TEST(LogTest, OffSilencesTheConsoleButNotTheSinks) {
  ConsoleFile console;
  Log log(LogLevel::Off);
  log.SetConsoleStream(console.stream());
  LogCapture capture(log);
  log.Debug("d");
  log.Error("e");
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"d", "e"}));
}

TEST(LogTest, SinksSeeEveryLevelWhateverTheConsoleThreshold) {
  Log log(LogLevel::Off);
  std::vector<LogLevel> seen;
  log.AddSink([&](LogLevel level, const std::string&) { seen.push_back(level); });
  log.Debug("a");
  log.Info("b");
  log.Warning("c");
  log.Error("d");
  // Off is a threshold, not a level for entries: this line must not show up among the four seen.
  log.Write(LogLevel::Off, "nowhere");
  EXPECT_EQ(seen, (std::vector<LogLevel>{LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}));
}

TEST(LogTest, ARemovedSinkAndAnEndedCaptureHearNothingMore) {
  Log log(LogLevel::Off);
  int heard = 0;
  const int id = log.AddSink([&](LogLevel, const std::string&) { ++heard; });
  LogCapture kept(log);
  {
    // This capture lives only for the block, so it ends before "two" is logged.
    LogCapture ended(log);
    log.Info("one");
    // Contains accepts a part of a line: "on" is found in "one".
    EXPECT_TRUE(ended.Contains("on"));
  }
  log.RemoveSink(id);
  log.Info("two");
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(kept.lines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(kept.Contains("three"));
  kept.Clear();
  EXPECT_TRUE(kept.lines().empty());
}

TEST(LogTest, LinesWrittenFromSeveralThreadsEachReachTheSinkOnce) {
  constexpr int kThreads = 4;
  constexpr int kLines = 250;
  Log log(LogLevel::Off);
  // Atomic, because the sink may be called from several writer threads.
  std::atomic<int> heard{0};
  log.AddSink([&](LogLevel, const std::string&) { heard.fetch_add(1); });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop goes on changing it while the thread runs.
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) log.Info("thread ", t, " line ", i);
    });
  }
  // Sinks come and go while the writers run.
  for (int i = 0; i < 50; ++i) log.RemoveSink(log.AddSink([](LogLevel, const std::string&) {}));
  // The joins come before the count is read, and before the log that the threads refer to is
  // destroyed.
  for (auto& w : writers) w.join();
  EXPECT_EQ(heard.load(), kThreads * kLines);
}

}  // namespace
}  // namespace Base
