// The kill feed's sounds as the local participant hears them: its own death in either way, its own kill pitched
// up through a streak (the streak capped at the multikill table's length), and silence for the others' lines.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/match/KillSounds.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

// Keeps the name and pitch of the sound started last.
class PitchAudio final : public Engine::Audio {
 public:
  // Ids are positions in names_ counted from 1, so 0 stays free for "no clip", which Play ignores.
  // Each call appends, so loading one path twice gives two ids for the same name.
  Engine::ClipId Load(const std::string& path) override {
    names_.push_back(path);
    return static_cast<Engine::ClipId>(names_.size());
  }
  void PlayOneShot(Engine::ClipId clip, float volume, float pitch) override { Play(clip, volume, pitch, false); }
  // The clip must be 0 or an id that Load returned, since it indexes names_ directly. Clip 0
  // returns voice 0 and leaves the recorded name, pitch and count as they were. Voice ids are the
  // running count, so the first sound is voice 1.
  Engine::VoiceId Play(Engine::ClipId clip, float, float pitch, bool) override {
    if (clip == 0) return 0;
    last = names_[static_cast<size_t>(clip - 1)];
    lastPitch = pitch;
    ++played_;
    return played_;
  }
  void Stop(Engine::VoiceId) override {}
  bool IsPlaying(Engine::VoiceId) const override { return false; }
  void SetVolume(Engine::VoiceId, float) override {}
  int playedCount() const override { return played_; }
  bool audible() const override { return false; }

  // Stays empty until a sound starts, which is how the silent cases are told apart.
  std::string last;
  float lastPitch = 0.0f;

 private:
  std::vector<std::string> names_;
  int played_ = 0;
};

TEST(KillSounds, TheKillSoundRisesThroughAStreakUpToTheTablesLength) {
  const KillSounds sounds;
  struct Case {
    int multikill, messages;
    float pitch;
  };
  // The expected pitch belongs to the smaller of the two numbers: 0 and 1 give 1.0, 2 gives 1.06,
  // 3 gives 1.135. So a multikill of 3 with only 2 messages stays at 1.06, and with no messages
  // even a multikill of 5 keeps the plain pitch.
  for (const Case& c : {Case{0, 4, 1.0f}, Case{1, 4, 1.0f}, Case{2, 4, 1.06f}, Case{3, 4, 1.135f}, Case{3, 2, 1.06f},
                        Case{5, 0, 1.0f}}) {
    EXPECT_NEAR(sounds.KillPitch(c.multikill, c.messages), c.pitch, 1e-6) << c.multikill << " of " << c.messages;
  }
}

struct LineCase {
  const char* name;
  const char* dying;
  const char* killer;
  const char* heard;  ///< empty: silence
};
// gtest finds this by argument-dependent lookup, so it has to stay in LineCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class KillSoundsLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(KillSoundsLine, SoundsAsTheLocalParticipantHearsIt) {
  // Each line is played with the sound setting on and then off. With it off, even the lines that
  // concern Ann must leave the device untouched.
  for (const int sound : {1, 0}) {
    auto device = std::make_unique<PitchAudio>();
    // Taken before the device is moved into the options. Moving a unique_ptr does not move the
    // object it points to, so the reference still reaches the device the application plays on.
    PitchAudio& heard = *device;
    Engine::ApplicationOptions options;
    options.audio = std::move(device);
    GameApplication app(std::move(options));
    app.prefs().SetInt(StoredKeys::kSound, sound);
    // Ann is the local participant in each case. The last two arguments are the multikill and the
    // message count, so her own kill is expected at the 1.135 of the {3, 4} row above.
    KillSounds{}.Play(app.gameAudio(), "Ann", GetParam().dying, GetParam().killer, 3, 4);
    EXPECT_EQ(heard.last, sound == 1 ? GetParam().heard : "") << "Sound " << sound;
    if (sound == 1 && heard.last == "kill") {
      EXPECT_FLOAT_EQ(heard.lastPitch, 1.135f);
    }
  }
}

// The name becomes part of the test's name, so it must be unique in this list and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KillSoundsLine,
                         ::testing::Values(LineCase{"OwnSuicide", "Ann", "Ann", "die"},
                                           LineCase{"OwnDeath", "Ann", "Bo", "die"},
                                           LineCase{"OwnKill", "Bo", "Ann", "kill"},
                                           LineCase{"OthersSuicide", "Bo", "Bo", ""},
                                           LineCase{"OthersKill", "Bo", "Cy", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Orvane
