#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/ContentCache.h"

namespace Engine {
namespace {

struct Words {
  std::string text;
};

// Reads a file of words, counting the reads; refuses a file that says "broken".
std::shared_ptr<const Words> ReadWords(const std::filesystem::path& file, std::string& error, int& reads) {
  // Counted before the file is opened, so failed attempts show up in the total too.
  ++reads;
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  // The extra parentheses around the first iterator are needed: without them, this line would
  // declare a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text == "broken") {
    error = "broken";
    return nullptr;
  }
  return std::make_shared<const Words>(Words{text});
}

class ContentCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane-content-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::shared_ptr<const Words> Get(const std::filesystem::path& file, std::string& error) {
    return ContentCache::Get<Words>(file, error,
                                    [this](const auto& f, std::string& e) { return ReadWords(f, e, reads_); });
  }

  std::filesystem::path dir_;
  int reads_ = 0;
};

TEST_F(ContentCacheTest, AFileIsReadOnceAndSharedUnderAnySpellingOfItsPath) {
  Write("a.json", "alpha");
  std::string error;
  const auto first = Get(dir_ / "a.json", error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(first->text, "alpha");
  EXPECT_EQ(Get(dir_ / "a.json", error), first);
  EXPECT_EQ(Get(dir_ / "." / "a.json", error), first);
  EXPECT_EQ(reads_, 1);
}

TEST_F(ContentCacheTest, EachKindOfValueIsItsOwnEntry) {
  Write("a.json", "alpha");
  std::string error;
  ASSERT_NE(Get(dir_ / "a.json", error), nullptr);
  struct Other {
    size_t length;
  };
  int otherReads = 0;
  // The path already has a Words entry, but a request for another type must not be answered with
  // it. This reader runs and builds its own value from the five letters of "alpha".
  const auto other = ContentCache::Get<Other>(dir_ / "a.json", error, [&](const auto& f, std::string& e) {
    ++otherReads;
    const auto words = ReadWords(f, e, otherReads);
    return words ? std::make_shared<const Other>(Other{words->text.size()}) : nullptr;
  });
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->length, 5u);
  EXPECT_EQ(reads_, 1);
}

TEST_F(ContentCacheTest, AChangedFileIsReadAgain) {
  Write("a.json", "alpha");
  std::string error;
  const auto first = Get(dir_ / "a.json", error);
  // The new text also has a different length, so the change shows in the file's size even if both
  // writes get the same timestamp.
  Write("a.json", "alpha, beta");
  const auto second = Get(dir_ / "a.json", error);
  ASSERT_NE(second, nullptr) << error;
  EXPECT_EQ(second->text, "alpha, beta");
  EXPECT_EQ(first->text, "alpha") << "a value already handed out stays as it was";
  EXPECT_EQ(reads_, 2);
}

TEST_F(ContentCacheTest, FailuresAreNotKeptAndReportEveryTime) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    const char* error;
  };
  const Case cases[] = {{"missing.json", nullptr, "cannot read"}, {"broken.json", "broken", "broken"}};
  for (const Case& c : cases) {
    if (c.text) Write(c.name, c.text);
    for (int attempt = 0; attempt < 2; ++attempt) {
      // A new string for each attempt, so the second failure has to report its own message and
      // cannot pass on the first one's.
      std::string error;
      EXPECT_EQ(Get(dir_ / c.name, error), nullptr) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
  // Two files, two attempts each: a remembered failure would make this smaller.
  EXPECT_EQ(reads_, 4);
  Write("broken.json", "mended");
  std::string error;
  const auto mended = Get(dir_ / "broken.json", error);
  ASSERT_NE(mended, nullptr) << error;
  EXPECT_EQ(mended->text, "mended");
}

}  // namespace
}  // namespace Engine
