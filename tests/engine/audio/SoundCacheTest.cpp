// Synthesised sounds as cached WAV files: a file is made once and found again, made again when its parameters
// change or when it is damaged, and is the same byte for byte wherever it is made; SDL reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/audio/SdlAudio.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/WavFile.h"
#include "base/log/Log.h"
#include "base/log/LogCapture.h"

namespace Engine {
namespace {

// A file that cannot be opened reads as an empty string, not as an error, so a test that compares
// two files should first make sure that one of them is not empty.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces whatever the file held. It does not create folders and reports nothing when opening
// fails.
void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A bank with the one effect "blip", whose frequency can be varied to get another fingerprint, and
// with music if a text is given. The level of 0.5 is what the peak is measured against further
// down.
SoundBank Bank(double frequency = 880.0, const std::string& music = "") {
  SoundBank bank;
  std::string error;
  EXPECT_TRUE(bank.AddEffects(R"({"sounds": {"blip": {"level": 0.5, "voices": [{"wave": "square", "frequency": )" +
                                  std::to_string(frequency) + R"(, "envelope": {"decay": 0.08}}]}}})",
                              error))
      << error;
  if (!music.empty()) {
    EXPECT_TRUE(bank.AddMusic(music, error)) << error;
  }
  return bank;
}

class SoundCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("orvane-sound-cache-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers but does not create the folder, so the library has to make it for itself.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // With an error code, a folder that does not exist yields an empty list instead of an
    // exception. The names are sorted because a directory is listed in no fixed order.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
  // A log of the test's own, shared by the library and the capture, so that lines from elsewhere
  // do not mix in.
  Base::Log log_;
};

TEST(WavFileTest, DecodesWhatItEncodes) {
  // Holds both ends of the 16-bit range, and an even number of samples, so that the same data
  // makes 6 mono frames or 3 stereo ones.
  const std::vector<int16_t> samples{0, 32767, -32768, 5, -5, 1234};
  std::string problem;
  for (int channels : {1, 2}) {
    const auto wav = WavFile::Decode(WavFile::Encode(samples, channels, 44100), problem);
    ASSERT_TRUE(wav) << problem;
    EXPECT_EQ(wav->samples, samples);
    EXPECT_EQ(wav->channels, channels);
    EXPECT_EQ(wav->sampleRate, 44100);
  }
}

// One way to spoil a good file: apply changes the bytes in place, and problem is a part of the
// message the decoder must then give.
struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
  const char* problem;
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class WavFileDamaged : public ::testing::TestWithParam<Damage> {};

TEST_P(WavFileDamaged, IsToldFromAWholeFile) {
  // 100 mono samples make 200 bytes of data. The cases below count on this layout: the "data" tag
  // at byte 36, its size at 40, the samples from 44 and the checksum at the very end.
  std::string bytes = WavFile::Encode(std::vector<int16_t>(100, 700), 1, 44100);
  GetParam().apply(bytes);
  std::string problem;
  EXPECT_FALSE(WavFile::Decode(bytes, problem));
  EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavFileDamaged,
    ::testing::Values(Damage{"Empty", [](std::string& b) { b.clear(); }, "not a WAV file"},
                      Damage{"Foreign", [](std::string& b) { b.replace(0, 4, "RIFX"); }, "not a WAV file"},
                      Damage{"CutShort", [](std::string& b) { b.resize(b.size() - 1); },
                             "is not the one its header gives"},
                      Damage{"ASampleChanged", [](std::string& b) { b[60] ^= 0x10; }, "checksum does not match"},
                      Damage{"TheChecksumChanged", [](std::string& b) { b[b.size() - 1] ^= 1; },
                             "checksum does not match"},
                      Damage{"AChunkRenamed", [](std::string& b) { b.replace(36, 4, "date"); }, "no \"data\" chunk"},
                      Damage{"ADataSizeTooLarge",
                             [](std::string& b) {
                               b[40] = static_cast<char>(0xff);
                               b[41] = static_cast<char>(0xff);
                             },
                             "runs past the end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundCacheTest, AMissIsMadeOnceAndThenFoundEvenByAnotherLibrary) {
  const SoundBank bank = Bank();
  std::string first;
  {
    // The block ends the first library before the next one starts, so the second can know of the
    // sound from the file alone. Within the block, the repeated request must not make the sound
    // again.
    SoundLibrary library(bank, folder_, log_);
    first = library.File("blip");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(library.File("blip"), first);
    EXPECT_EQ(library.synthesised(), 1);
  }
  // The file's name is built from the sound's name and its fingerprint, and this is how a later
  // run recognises a sound that is still up to date.
  EXPECT_EQ(std::filesystem::path(first).filename(), SoundCache::FileName("blip", bank.Find("blip")->key));
  const std::string bytes = Read(first);
  SoundLibrary later(bank, folder_, log_);
  EXPECT_EQ(later.File("blip"), first);
  EXPECT_EQ(later.synthesised(), 0) << "found in the cache";
  EXPECT_EQ(Read(first), bytes);
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(SoundCacheTest, TheSameParametersMakeTheSameFileByteForByte) {
  const SoundBank bank = Bank();
  // Two folders, because in a shared one the second library would find the first one's file and
  // nothing would be compared.
  SoundLibrary one(bank, folder_ / "one", log_);
  SoundLibrary two(bank, folder_ / "two", log_);
  const std::string a = Read(one.File("blip"));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, Read(two.File("blip")));
  std::string problem;
  const auto wav = WavFile::Decode(a, problem);
  ASSERT_TRUE(wav) << problem;
  // The loudest sample is brought to the sound's level: 0.5 * 32767 = 16383.5, which rounds to
  // 16384.
  int16_t peak = 0;
  for (int16_t s : wav->samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  EXPECT_EQ(peak, 16384) << "the level of 0.5";
}

TEST_F(SoundCacheTest, NewParametersMakeANewFileAndTheOldOneGoes) {
  const SoundBank before = Bank(880.0);
  const SoundBank after = Bank(440.0);
  // This library lives for the one statement, just long enough to leave the old file in the
  // folder.
  SoundLibrary(before, folder_, log_).File("blip");
  SoundLibrary library(after, folder_, log_);
  const std::string file = library.File("blip");
  EXPECT_EQ(library.synthesised(), 1);
  // Comparing the whole list shows both that the new file is there and that the one for 880 Hz was
  // removed.
  EXPECT_EQ(Files(), std::vector<std::string>{std::filesystem::path(file).filename()});
}

// Like Damage but without a message, since the library gives the same warning whatever was
// spoiled.
struct Corruption {
  const char* name;
  std::function<void(std::string&)> apply;
};
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class SoundCacheCorrupt : public SoundCacheTest, public ::testing::WithParamInterface<Corruption> {};

TEST_P(SoundCacheCorrupt, IsMadeAgainWithAWarning) {
  const SoundBank bank = Bank();
  const std::string file = SoundLibrary(bank, folder_, log_).File("blip");
  const std::string whole = Read(file);
  std::string damaged = whole;
  GetParam().apply(damaged);
  Write(file, damaged);

  // Started after the good file was made, so it holds just what the second library says about the
  // damaged one.
  Base::LogCapture capture(log_);
  SoundLibrary library(bank, folder_, log_);
  EXPECT_EQ(library.File("blip"), file);
  EXPECT_EQ(library.synthesised(), 1);
  EXPECT_TRUE(capture.Contains("is damaged")) << "told";
  // Equal to the first file byte for byte, which works because making a sound twice from the same
  // parameters gives the same bytes.
  EXPECT_EQ(Read(file), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundCacheCorrupt,
    ::testing::Values(Corruption{"Truncated", [](std::string& b) { b.resize(b.size() / 2); }},
                      Corruption{"Garbage", [](std::string& b) { b = "not a sound at all"; }},
                      Corruption{"Empty", [](std::string& b) { b.clear(); }},
                      Corruption{"OneSampleFlipped", [](std::string& b) { b[b.size() / 2] ^= 0x40; }},
                      Corruption{"AnotherFormat",
                                 [](std::string& b) { b = WavFile::Encode(std::vector<int16_t>(8, 1), 2, 22050); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundCacheTest, AFolderThatCannotBeWrittenLeavesTheSoundSilentAndSaysWhy) {
  std::filesystem::create_directories(folder_);
  // A plain file where a folder is needed makes creating "file/sounds" fail for any user, whereas
  // removed write permission would not stop root.
  Write(folder_ / "file", "in the way");
  const SoundBank bank = Bank();
  Base::LogCapture capture(log_);
  SoundLibrary library(bank, folder_ / "file" / "sounds", log_);
  EXPECT_EQ(library.File("blip"), "");
  EXPECT_TRUE(capture.Contains("cannot write")) << "told";
  EXPECT_TRUE(capture.Contains("\"blip\" stays silent"));
  EXPECT_EQ(library.File("blip"), "") << "not tried again on every call";
  // An unknown name is answered like a failed one, with an empty path, but the log gives its own
  // reason.
  EXPECT_EQ(library.File("nothing"), "");
  EXPECT_TRUE(capture.Contains("there is no sound called \"nothing\""));
}

const char* kTune = R"({"music": {"tune": {"tempo": 240, "instruments": {"click": {"voices": [{"wave": "sine",
    "envelope": {"decay": 0.05}}]}}, "patterns": {"p": {"instrument": "click", "steps": "A4 . C5 ."}},
    "song": [["p"]]}}})";

TEST_F(SoundCacheTest, TheBackgroundThreadMakesWhatItIsGiven) {
  const SoundBank bank = Bank(880.0, kTune);
  SoundLibrary library(bank, folder_, log_);
  // ReadyFile reports what is already there and does not start any work, unlike File, which makes
  // a missing sound before it returns.
  EXPECT_EQ(library.ReadyFile("tune"), "") << "nothing is made before it is asked for";
  library.MakeInBackground({"tune", "blip"});
  // Asking for one the thread may be making waits for it rather than making it twice.
  const std::string blip = library.File("blip");
  ASSERT_FALSE(blip.empty());
  // Waits for the thread by asking again, up to 1000 times 10 ms, about ten seconds, so a thread
  // that hangs fails the test instead of blocking it.
  for (int i = 0; i < 1000 && library.ReadyFile("tune").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string tune = library.ReadyFile("tune");
  ASSERT_FALSE(tune.empty());
  // One for each name. A third would mean that File and the thread had both made "blip".
  EXPECT_EQ(library.synthesised(), 2);
  std::string problem;
  const auto wav = WavFile::Decode(Read(tune), problem);
  ASSERT_TRUE(wav) << problem;
  EXPECT_EQ(wav->channels, 2);
  // 44100 / 4 = 11025 frames of two channels, 22050 samples. The note's decay must not lengthen
  // the file, or the loop would lose its beat.
  EXPECT_EQ(wav->samples.size(), 2u * 44100 / 4) << "four steps at 240 bpm, four to a beat: a quarter second";
}

TEST_F(SoundCacheTest, ClosingTheLibraryAbandonsWhatTheThreadIsMaking) {
  // A hundred seconds of music take far longer to make than the library takes to close.
  std::string steps;
  // One step per beat at 60 beats a minute makes 100 steps last 100 s, which stays below the 120 s
  // the bank accepts for a loop.
  for (int i = 0; i < 100; ++i) steps += "A4+C5+E5 ";
  const SoundBank bank = Bank(880.0, R"({"music": {"long": {"tempo": 60, "stepsPerBeat": 1, "instruments": {"pad":
      {"voices": [{"wave": "saw", "envelope": {"attack": 0.5, "decay": 0.5, "sustain": 0.5, "release": 2}}]}},
      "patterns": {"p": {"instrument": "pad", "steps": ")" + steps + R"("}}, "song": [["p"]]}}})");
  {
    // Leaving the block destroys the library while its thread is still at work. The folder is
    // looked at after that, when nothing can write to it any more.
    SoundLibrary library(bank, folder_, log_);
    library.MakeInBackground({"long"});
  }
  EXPECT_TRUE(Files().empty()) << "nothing half made is left behind";
}

TEST_F(SoundCacheTest, SdlReadsTheCachedFiles) {
  const SoundBank bank = Bank(880.0, kTune);
  SoundLibrary library(bank, folder_, log_);
  auto audio = SdlAudio::Create();
  ASSERT_NE(dynamic_cast<SdlAudio*>(audio.get()), nullptr) << "SDL_AUDIODRIVER=dummy should open";
  // Takes one mono effect and one stereo track, so both channel layouts the library writes pass
  // through SDL's own reader.
  for (const char* name : {"blip", "tune"}) {
    const ClipId clip = audio->Load(library.File(name));
    EXPECT_NE(clip, 0) << name;
    audio->PlayOneShot(clip, 1.0f, 1.0f);
  }
  EXPECT_EQ(audio->playedCount(), 2);
}

}  // namespace
}  // namespace Engine
