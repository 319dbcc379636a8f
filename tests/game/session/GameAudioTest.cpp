// Every sound the game plays goes through GameAudio, which honours the stored "Sound" and "Music" at every call
// and every frame: switched off, nothing starts and what plays stops; switched on, loops and music come back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <thread>

#include "base/log/LogCapture.h"
#include "engine/audio/SdlAudio.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

// The tests' expected numbers come from this text: the effects' gain of 0.5 halves a volume,
// blip's two voices set how many may overlap, and bang at level 1 makes a volume equal to its
// peak. Changing a value here means working those numbers out again.
constexpr const char* kSounds = R"({"mix": {"effects": 0.5, "music": 0.25}, "sounds": {
  "blip": {"level": 0.5, "maxVoices": 2, "voices": [{"wave": "sine", "frequency": 880, "envelope": {"decay": 0.05}}]},
  "bang": {"level": 1, "maxVoices": 16, "voices": [{"wave": "noise", "envelope": {"decay": 0.3}}]},
  "hurt": {"voices": [{"wave": "noise", "envelope": {"decay": 0.05}}], "variants": [{"pitch": 1}, {"pitch": 1.2}]},
  "hum": {"loop": {"length": 0.2}, "voices": [{"wave": "noise", "color": "brown"}]}}})";
// No level is given for the tune, so the 0.8 that the mix test counts on is the default and not
// something set here.
constexpr const char* kMusic = R"({"music": {"tune": {"tempo": 240, "instruments": {"click": {"voices": [
  {"wave": "sine", "envelope": {"decay": 0.05}}]}}, "patterns": {"p": {"instrument": "click", "steps": "A4 . C5 ."}},
  "song": [["p"]]}}})";

// Voices that keep playing until stopped (or ended by the test), as a device's do for the length of their sound.
class HeldAudio final : public Engine::Audio {
 public:
  // Every path but an empty one gives the same clip, so this device can count voices and volumes
  // but cannot tell which sound was played.
  Engine::ClipId Load(const std::string& path) override { return path.empty() ? 0 : 1; }
  void PlayOneShot(Engine::ClipId, float, float) override { ++played_; }
  // Ids are counted up before use, so the first voice is 1 and 0 stays free to mean that nothing
  // plays. They are not used again after a voice ends, which lets a test name the fifth voice as
  // 5. The loop flag is ignored, since each voice is held until it is stopped.
  Engine::VoiceId Play(Engine::ClipId clip, float volume, float, bool) override {
    if (clip == 0) return 0;
    ++played_;
    lastVolume = volume;
    playing_[++lastVoice_] = volume;
    return lastVoice_;
  }
  void Stop(Engine::VoiceId voice) override { playing_.erase(voice); }
  // The voice ends at once, whatever the length of the fade. The count is taken before Stop erases
  // the voice, and a fade of zero seconds or of a voice already gone does not count.
  void FadeOut(Engine::VoiceId voice, double seconds) override {
    if (playing_.contains(voice) && seconds > 0.0) ++fadeOuts;
    Stop(voice);
  }
  bool IsPlaying(Engine::VoiceId voice) const override { return playing_.contains(voice); }
  // A voice that has ended is left alone: writing to the map without the check would bring it back
  // as playing.
  void SetVolume(Engine::VoiceId voice, float volume) override {
    if (playing_.contains(voice)) playing_[voice] = lastVolume = volume;
  }
  int playedCount() const override { return played_; }
  bool audible() const override { return false; }  // clips by name: nothing to synthesise
  size_t playing() const { return playing_.size(); }
  /// The sum of the playing voices' volumes.
  double sum() const {
    double total = 0.0;
    for (const auto& [voice, volume] : playing_) total += volume;
    return total;
  }
  // Ends the voices as if their sounds had run out, without the game asking for it. The play count
  // and the next id carry on.
  void EndAll() { playing_.clear(); }

  // The volume set last, by a new voice or by a change to one still playing, so a later adjustment
  // of an older voice replaces it.
  float lastVolume = 0.0f;
  int fadeOuts = 0;

 private:
  std::map<Engine::VoiceId, float> playing_;
  Engine::VoiceId lastVoice_ = 0;
  int played_ = 0;
};

// The application is built by Make and not by SetUp, so that a test can first hand over its own
// device or rewrite a sound file.
class GameAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("orvane-game-audio-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A parameterised test's name contains a slash, as in EffectsPlayOnlyWhenSoundIsOne/On, so
    // this may have to make nested folders. The process id keeps runs at the same time apart.
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "sounds.json") << kSounds;
    std::ofstream(folder_ / "music.json") << kMusic;
  }
  void TearDown() override {
    // The application goes first, as its cache lies inside the folder about to be removed.
    app_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Both preferences are stored as 1 because a missing one counts as off, so each test starts with
  // sound and music on. A second call would destroy the first application and leave references to
  // it dangling.
  GameApplication& Make(std::unique_ptr<Engine::Audio> audio = {}) {
    Engine::ApplicationOptions options;
    options.audio = std::move(audio);
    options.cacheDir = folder_ / "cache";
    app_ = std::make_unique<GameApplication>(std::move(options));
    app_->gameAudio().UseFiles(folder_ / "sounds.json", folder_ / "music.json");
    app_->prefs().SetInt(StoredKeys::kSound, 1);
    app_->prefs().SetInt(StoredKeys::kMusic, 1);
    return *app_;
  }
  GameAudio& audio() { return app_->gameAudio(); }
  // For tests that call Make without a device; with another one in place the cast throws
  // std::bad_cast.
  const Engine::NullAudio& null() { return dynamic_cast<const Engine::NullAudio&>(app_->audio()); }
  // No value removes the key, which is a different case from a stored 0. The change is noticed at
  // the next call to GameAudio or the next frame.
  void Set(const char* key, std::optional<int> value) {
    if (value) {
      app_->prefs().SetInt(key, *value);
    } else {
      app_->prefs().DeleteKey(key);
    }
  }

  std::filesystem::path folder_;
  std::unique_ptr<GameApplication> app_;
};

struct PreferenceCase {
  const char* name;
  std::optional<int> stored;
  bool plays;
};
// GoogleTest finds this by its name and argument type, and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const PreferenceCase& c, std::ostream* os) { *os << c.name; }

class GameAudioPreference : public GameAudioTest, public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(GameAudioPreference, EffectsPlayOnlyWhenSoundIsOne) {
  Make();
  Set(StoredKeys::kSound, GetParam().stored);
  EXPECT_EQ(audio().Play("blip"), GetParam().plays);
  EXPECT_EQ(audio().PlayAny({"blip", "hurt"}), GetParam().plays);
  EXPECT_EQ(audio().StartLoop("hum") != 0, true) << "a loop is kept for when sound comes on";
  // Three when on: one each for Play, PlayAny and the loop. When off, the loop still gets an id
  // but no voice, so the count stays 0.
  EXPECT_EQ(app_->audio().playedCount(), GetParam().plays ? 3 : 0);
}

TEST_P(GameAudioPreference, MusicPlaysOnlyWhenMusicIsOne) {
  Make();
  Set(StoredKeys::kMusic, GetParam().stored);
  audio().PlayMusic("tune");
  EXPECT_EQ(audio().musicPlaying(), GetParam().plays);
  EXPECT_EQ(null().lastPlayed(), GetParam().plays ? "tune" : "");
}

// Two and MinusOne are there because a plain test for non-zero would take them as on; exactly 1 is
// required. The names are spelled out because GoogleTest does not accept a minus sign in a test
// name.
INSTANTIATE_TEST_SUITE_P(Cases, GameAudioPreference,
                         ::testing::Values(PreferenceCase{"On", 1, true}, PreferenceCase{"Off", 0, false},
                                           PreferenceCase{"Missing", std::nullopt, false},
                                           PreferenceCase{"Two", 2, false}, PreferenceCase{"MinusOne", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameAudioTest, TogglingMusicStopsAndStartsItAtOnce) {
  Make();
  audio().PlayMusic("tune");
  ASSERT_TRUE(audio().musicPlaying());
  Set(StoredKeys::kMusic, 0);
  // The stored value changed without a call to GameAudio, so this frame has to notice it. The
  // second frame below shows that the remembered music is not started again while off.
  app_->Tick(1.0 / 60);
  EXPECT_FALSE(audio().musicPlaying());
  app_->Tick(1.0 / 60);
  EXPECT_EQ(app_->audio().playedCount(), 1) << "stays off";
  Set(StoredKeys::kMusic, 1);
  app_->Tick(1.0 / 60);
  EXPECT_TRUE(audio().musicPlaying());
  EXPECT_EQ(app_->audio().playedCount(), 2);
  audio().PlayMusic("tune");
  EXPECT_EQ(app_->audio().playedCount(), 2) << "the same music goes on, not again from its start";
  // This also drops the request that survived the switching off above, so the next frame has
  // nothing to bring back although music is on.
  audio().StopMusic();
  app_->Tick(1.0 / 60);
  EXPECT_FALSE(audio().musicPlaying()) << "no music for the scene: none comes back";
}

TEST_F(GameAudioTest, TogglingSoundStopsLoopsAndEffectsAndBringsLoopsBack) {
  auto held = std::make_unique<HeldAudio>();
  HeldAudio& device = *held;
  Make(std::move(held));
  const GameAudio::LoopId hum = audio().StartLoop("hum", 0.5f);
  EXPECT_FLOAT_EQ(device.lastVolume, 0.5f * 0.5f) << "the loop's volume within the effects' headroom";
  audio().Play("blip");
  EXPECT_TRUE(audio().loopPlaying(hum));
  EXPECT_EQ(device.playing(), 2u);
  Set(StoredKeys::kSound, 0);
  app_->Tick(1.0 / 60);
  EXPECT_EQ(device.playing(), 0u) << "silent at once";
  EXPECT_FALSE(audio().loopPlaying(hum));
  Set(StoredKeys::kSound, 1);
  app_->Tick(1.0 / 60);
  // The id given out before the switch still names the loop, although the device plays it as a new
  // voice.
  EXPECT_TRUE(audio().loopPlaying(hum));
  EXPECT_EQ(device.playing(), 1u) << "the loop again, not the effect that was cut";
  audio().StopLoop(hum);
  EXPECT_EQ(device.playing(), 0u);
  app_->Tick(1.0 / 60);
  EXPECT_EQ(device.playing(), 0u) << "a stopped loop stays stopped";
}

TEST_F(GameAudioTest, AnEffectSoundsAtMostItsVoicesAtOnceTheOldestGivingWay) {
  auto held = std::make_unique<HeldAudio>();
  HeldAudio& device = *held;
  Make(std::move(held));
  // The device numbers these 1 to 5. With room for two, the third ends voice 1, the fourth ends 2
  // and the fifth ends 3, leaving 4 and 5.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(audio().Play("blip"));
  EXPECT_EQ(device.playing(), 2u) << "blip's maxVoices";
  EXPECT_EQ(device.playedCount(), 5);
  EXPECT_TRUE(device.IsPlaying(5));
  EXPECT_TRUE(device.IsPlaying(4));
  audio().Play("hurt");
  EXPECT_EQ(device.playing(), 3u) << "other effects have their own";
}

// Without measured peaks (a backend that reads no files) each effect counts at its level for as long as it plays.
TEST_F(GameAudioTest, TheLimiterKeepsTheSumOfPeaksWithinFullScaleAndRecovers) {
  auto held = std::make_unique<HeldAudio>();
  HeldAudio& device = *held;
  Make(std::move(held));
  audio().Play("bang");
  EXPECT_FLOAT_EQ(device.lastVolume, 0.5f) << "alone, at the effects' gain of the mix";
  EXPECT_DOUBLE_EQ(audio().limiterGain(), 1.0);
  // The ceiling is a little under full scale (0.95), for the mixer's resampling.
  for (int i = 0; i < 7; ++i) {
    // The second bang would bring the sum to 1.0, so both are turned down to 0.475. Voices already
    // playing must be lowered along with the new one, or the sum would pass the ceiling.
    audio().Play("bang");
    EXPECT_LE(device.sum(), 0.95 + 1e-6) << "peaks at level 1, so the volumes may add up to the ceiling";
  }
  EXPECT_NEAR(device.sum(), 0.95, 1e-6) << "turned down only as far as needed";
  // Eight bangs at 0.5 would add up to 4, so the gain is 0.95 / 4 = 0.2375 and each voice plays at
  // about 0.119.
  EXPECT_NEAR(audio().limiterGain(), 0.95 / 4.0, 1e-6);

  device.EndAll();
  app_->Tick(1.0 / 60);
  const double first = audio().limiterGain();
  EXPECT_GT(first, 0.95 / 4.0) << "it recovers";
  EXPECT_LT(first, 1.0) << "gradually";
  // With the frame above this makes 31 frames, just over half a second.
  for (int i = 0; i < 30; ++i) app_->Tick(1.0 / 60);
  EXPECT_DOUBLE_EQ(audio().limiterGain(), 1.0) << "within half a second";
  audio().Play("bang");
  EXPECT_FLOAT_EQ(device.lastVolume, 0.5f);
}

TEST_F(GameAudioTest, TheMusicKeepsItsShareOfTheMix) {
  auto held = std::make_unique<HeldAudio>();
  HeldAudio& device = *held;
  Make(std::move(held));
  audio().PlayMusic("tune");
  ASSERT_TRUE(audio().musicPlaying());
  // The tune's own level is not part of this volume: the device gets the mix's gain alone, and the
  // level counts in the peak.
  EXPECT_FLOAT_EQ(device.lastVolume, 0.25f) << "the music's gain of the mix";
  for (int i = 0; i < 4; ++i) audio().Play("bang");
  // The tune peaks at its level of 0.8: 0.2 of full scale at the music's gain, leaving 0.75 of the ceiling.
  EXPECT_NEAR(device.sum() - 0.25, 0.75, 1e-6);
  // Four bangs would add up to 2 and have 0.75 to share, so the gain is 0.375 and each plays at
  // 0.1875. The music stays at 0.25, which is why that is subtracted above: the limiter turns down
  // the effects, not the music.
  EXPECT_NEAR(audio().limiterGain(), 0.75 / 2.0, 1e-6);
}

// Played from somewhere in the world, an effect is as loud as it is near the main camera: whole close by,
// fading with the distance down to the quietest share far off; from nowhere in particular, or with no camera to
// hear it, it is whole.
TEST_F(GameAudioTest, AnEffectFromTheWorldFadesWithItsDistanceFromTheCamera) {
  auto held = std::make_unique<HeldAudio>();
  HeldAudio& device = *held;
  Make(std::move(held));
  const float whole = 0.5f;  // the effects' share of the mix
  ASSERT_TRUE(audio().PlayEffect("bang", 1.0f, 1.0f, Engine::Vec2(500.0f, 0.0f)));
  EXPECT_FLOAT_EQ(device.lastVolume, whole) << "no camera: nobody is anywhere";
  Engine::Object& eye = app_->scene().CreateObject("Camera");
  eye.AddComponent<Engine::Camera>();
  // The camera's depth of -10 does not count: the distances below are measured from (10, 5) in the
  // plane.
  eye.transform().SetPosition({10.0f, 5.0f, -10.0f});
  app_->Tick(1.0 / 60);  // the listener is looked for once a frame
  const Engine::Hearing& hearing = audio().bank().hearing();
  struct Case {
    std::optional<Engine::Vec2> at;
    double gain;
  };
  // The distances are built from the bank's own hearing values, so the cases follow if those
  // change. In order: no place, at the camera, at the edge of the whole range, halfway through the
  // fade, where the gain is midway between 1 and the quietest, and 510 units away, past the far
  // end.
  const Case cases[] = {{std::nullopt, 1.0},
                        {Engine::Vec2(10.0f, 5.0f), 1.0},
                        {Engine::Vec2(10.0f, 5.0f + static_cast<float>(hearing.near)), 1.0},
                        {Engine::Vec2(10.0f + static_cast<float>((hearing.near + hearing.far) / 2), 5.0f),
                         (1.0 + hearing.quietest) / 2},
                        {Engine::Vec2(-500.0f, 5.0f), hearing.quietest}};
  for (const Case& c : cases) {
    // A bang left over from the last case would bring in the limiter, as two whole ones add up to
    // 1.0, and the distance could no longer be read from the volume.
    device.EndAll();
    ASSERT_TRUE(audio().PlayEffect("bang", 1.0f, 1.0f, c.at));
    EXPECT_NEAR(device.lastVolume, whole * c.gain, 1e-5) << (c.at ? c.at->x : 0.0f);
  }
  Set(StoredKeys::kSound, 0);
  EXPECT_FALSE(audio().PlayEffect("bang", 1.0f, 1.0f, Engine::Vec2(10.0f, 5.0f)));
}

// A looping effect that stops fades out (a loop cut anywhere would click) and is counted until it has ended.
TEST_F(GameAudioTest, AStoppedLoopIsForgottenAndFadesOutOnTheDevice) {
  auto held = std::make_unique<HeldAudio>();
  HeldAudio& device = *held;
  Make(std::move(held));
  const GameAudio::LoopId hum = audio().StartLoop("hum");
  EXPECT_EQ(audio().loopCount(), 1u);
  EXPECT_EQ(device.playing(), 1u);
  audio().StopLoop(hum);
  // The loop is forgotten as soon as it is stopped, without waiting for a frame.
  EXPECT_EQ(audio().loopCount(), 0u);
  EXPECT_FALSE(audio().loopPlaying(hum));
  EXPECT_EQ(device.fadeOuts, 1);
  app_->Tick(1.0 / 60);
  EXPECT_EQ(device.playing(), 0u);
}

TEST_F(GameAudioTest, AGroupPlaysOneOfItsVariants) {
  Make();
  std::set<std::string> heard;
  // If both variants are equally likely, the chance that 40 plays miss one of them is 2 in 2 to
  // the 40th, so the test does not fail by bad luck in practice.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(audio().Play("hurt"));
    heard.insert(null().lastPlayed());
  }
  EXPECT_EQ(heard, (std::set<std::string>{"hurt-1", "hurt-2"}));
  EXPECT_TRUE(audio().Play("hurt-2")) << "a variant by its own name";
  EXPECT_EQ(null().lastPlayed(), "hurt-2");
}

TEST_F(GameAudioTest, UnknownNamesPlayNothingAndAreToldOnce) {
  Make();
  Base::LogCapture capture(app_->log());
  EXPECT_FALSE(audio().Play("shot-laser"));
  EXPECT_FALSE(audio().Play("shot-laser"));
  // The name exists, but as music; likewise blip below is refused both as a loop and as music.
  EXPECT_FALSE(audio().Play("tune")) << "music is not an effect";
  EXPECT_EQ(audio().StartLoop("blip"), 0) << "not a loop";
  EXPECT_FALSE(audio().PlayAny({}));
  audio().PlayMusic("blip");
  EXPECT_FALSE(audio().musicPlaying());
  EXPECT_EQ(app_->audio().playedCount(), 0);
  // Looking for the name with its quotes counts the lines about this sound alone, and two failed
  // plays must have left one.
  EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                          [](const std::string& l) { return l.find("\"shot-laser\"") != std::string::npos; }),
            1);
}

TEST_F(GameAudioTest, BadSoundFilesLeaveTheGameSilentAndSayWhy) {
  // Replaces the good file from SetUp and has to come before Make. A sine voice without a
  // frequency is the mistake.
  std::ofstream(folder_ / "sounds.json") << R"({"sounds": {"blip": {"voices": [{"wave": "sine"}]}}})";
  Make();
  // Capturing starts after Make, so the reason has to be logged when the first sound is asked for.
  Base::LogCapture capture(app_->log());
  EXPECT_FALSE(audio().Play("blip"));
  EXPECT_TRUE(capture.Contains("sounds.json: sound \"blip\" voice 1: a tone needs a \"frequency\""));
  audio().PlayMusic("tune");
  EXPECT_TRUE(audio().musicPlaying()) << "the music file is fine";
}

TEST_F(GameAudioTest, ThroughADeviceSoundsAreSynthesisedIntoTheCache) {
  auto device = Engine::SdlAudio::Create();
  // Create may return another kind of backend, and with one that plays no files the rest would
  // prove nothing.
  ASSERT_NE(dynamic_cast<Engine::SdlAudio*>(device.get()), nullptr) << "SDL_AUDIODRIVER=dummy should open";
  Make(std::move(device));
  EXPECT_FALSE(std::filesystem::exists(audio().cacheFolder())) << "nothing before the first sound";
  EXPECT_TRUE(audio().Play("blip"));
  audio().PlayMusic("tune");
  // Waits up to 500 times 10 ms, about five seconds. The sleep gives the background thread real
  // time, and the frames let GameAudio start the music once it is ready.
  for (int i = 0; i < 500 && !audio().musicPlaying(); ++i) {
    app_->Tick(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(audio().musicPlaying()) << "once the background thread has made it";
  ASSERT_NE(audio().library(), nullptr);
  // One for blip and one for the tune: the frames spent waiting must not have started either
  // again.
  EXPECT_EQ(app_->audio().playedCount(), 2);
  const Engine::SoundEntry* blip = audio().bank().Find("blip");
  ASSERT_NE(blip, nullptr);
  // The file name is made from the sound's name and its key, so the key is taken from the bank and
  // not written out here.
  EXPECT_TRUE(std::filesystem::exists(audio().cacheFolder() / Engine::SoundCache::FileName("blip", blip->key)));
}

}  // namespace
}  // namespace Orvane
