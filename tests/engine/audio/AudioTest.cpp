#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>

#include "base/log/LogCapture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PitchResampler.h"
#include "engine/audio/SdlAudio.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/ui/UIButton.h"

namespace Engine {
namespace {

// A short mono 16-bit sine as a WAV file.
std::filesystem::path WriteWav(const std::filesystem::path& dir) {
  constexpr int kRate = 22050;
  constexpr int kFrames = kRate / 4;
  std::vector<int16_t> samples(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    samples[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / kRate));
  }
  auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto path = dir / "beep.wav";
  std::ofstream out(path, std::ios::binary);
  const uint32_t bytes = kFrames * 2;
  out.write("RIFF", 4);
  u32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);  // PCM
  u16(out, 1);  // mono
  u32(out, kRate);
  u32(out, kRate * 2);
  u16(out, 2);
  u16(out, 16);
  out.write("data", 4);
  u32(out, bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
  return path;
}

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. A parameterised test's name holds a
    // slash, as in "VolumeIsClamped/Sdl", so the path may gain a level, and create_directories
    // makes the parents too.
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane-audio-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    wav_ = WriteWav(dir_).string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string wav_;
};

TEST(AudioFallback, NoDeviceGivesNullAudioWithOneLogLine) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied before setenv runs, because changing the environment may invalidate the pointer getenv
  // returned. An empty value is treated like an unset one when it is put back.
  const std::string restore = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // The capture has to be in place before Create, as the line it looks for is logged while the
  // device is being opened.
  Base::LogCapture capture(Application::CurrentLog());
  auto audio = SdlAudio::Create();
  // Put back straight after Create and ahead of the assertions: an ASSERT that fails leaves the
  // function, and later tests in this process would then inherit the bad driver.
  if (restore.empty()) {
    unsetenv("SDL_AUDIODRIVER");
  } else {
    setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
  }
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(dynamic_cast<NullAudio*>(audio.get()), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("no sound device"), std::string::npos);
  // It goes on: clips load and one-shots count.
  audio->PlayOneShot(audio->Load("any.wav"), 1.0f, 1.0f);
  EXPECT_EQ(audio->playedCount(), 1);
}

using AudioSdl = AudioFixture;

TEST_F(AudioSdl, ClipsLoadOnceAndOneShotsCount) {
  auto audio = SdlAudio::Create();
  // A plain null check would not do here, since Create falls back to NullAudio when no device
  // opens. The cast proves that SDL itself is under test.
  ASSERT_NE(dynamic_cast<SdlAudio*>(audio.get()), nullptr) << "SDL_AUDIODRIVER=dummy should open";
  const ClipId clip = audio->Load(wav_);
  EXPECT_NE(clip, 0);
  EXPECT_EQ(audio->Load(wav_), clip);
  {
    Base::LogCapture capture(Application::CurrentLog());
    // A file that cannot be read gives clip 0, the same id as an empty name, and the log names the
    // file.
    EXPECT_EQ(audio->Load((dir_ / "missing.wav").string()), 0);
    EXPECT_TRUE(capture.Contains("missing.wav"));
  }
  EXPECT_EQ(audio->Load(""), 0);
  for (int i = 0; i < 3; ++i) audio->PlayOneShot(clip, 0.5f, 1.0f);
  // Clip 0 stands for no clip, so playing it is ignored and the count stays at the three real
  // shots.
  audio->PlayOneShot(0, 1.0f, 1.0f);
  EXPECT_EQ(audio->playedCount(), 3);
}

// Pitch 1 plays the clip as loaded and makes no copy. The three shots near 1.5 share one resampled
// copy and 0.5 needs a second, so five shots leave two copies.
TEST_F(AudioSdl, PitchedCopiesAreCachedPerBucket) {
  auto created = SdlAudio::Create();
  auto* audio = dynamic_cast<SdlAudio*>(created.get());
  ASSERT_NE(audio, nullptr);
  const ClipId clip = audio->Load(wav_);
  audio->PlayOneShot(clip, 1.0f, 1.0f);
  EXPECT_EQ(audio->pitchedCopies(), 0);
  audio->PlayOneShot(clip, 1.0f, 1.5f);
  audio->PlayOneShot(clip, 1.0f, 1.5f);
  audio->PlayOneShot(clip, 1.0f, 1.51f);  // same bucket as 1.5
  EXPECT_EQ(audio->pitchedCopies(), 1);
  audio->PlayOneShot(clip, 1.0f, 0.5f);
  EXPECT_EQ(audio->pitchedCopies(), 2);
  EXPECT_EQ(audio->playedCount(), 5);
}

TEST_F(AudioSdl, LoopingVoicePlaysUntilStopped) {
  auto audio = SdlAudio::Create();
  const VoiceId voice = audio->Play(audio->Load(wav_), 0.8f, 1.25f, true);
  ASSERT_NE(voice, 0);
  EXPECT_TRUE(audio->IsPlaying(voice));
  // The same clip gets a second voice with its own id, which shows below that stopping one voice
  // leaves the other sounding.
  const VoiceId other = audio->Play(audio->Load(wav_), 0.8f, 1.0f, true);
  EXPECT_NE(other, voice);
  audio->Stop(voice);
  EXPECT_FALSE(audio->IsPlaying(voice));
  EXPECT_TRUE(audio->IsPlaying(other));
  audio->Stop(voice);  // again: nothing happens
  EXPECT_FALSE(audio->IsPlaying(0));
  // Playing clip 0 starts nothing and returns voice 0, an id that IsPlaying reports as silent.
  EXPECT_EQ(audio->Play(0, 1.0f, 1.0f, true), 0);
}

// Runs each AudioSource test against both backends. With a false parameter options.audio stays
// unset and the Application picks its own; with true it is given the SDL one.
class AudioSourceTest : public AudioFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    ApplicationOptions options;
    if (GetParam()) options.audio = SdlAudio::Create();
    app_ = std::make_unique<Application>(std::move(options));
  }
  void TearDown() override {
    // The application goes first, so that its audio is shut down while the clip files still exist;
    // the base class then deletes the folder.
    app_.reset();
    AudioFixture::TearDown();
  }
  // Each call creates another "Speaker" object, so a test keeps the reference it got instead of
  // calling again.
  AudioSource& Source() { return app_->scene().CreateObject("Speaker").AddComponent<AudioSource>(); }

  std::unique_ptr<Application> app_;
};

TEST_P(AudioSourceTest, OneShotsCountOnTheBackend) {
  AudioSource& source = Source();
  source.pitch = 1.2f;
  for (int i = 0; i < 4; ++i) source.PlayOneShot(wav_, 0.5f);
  // An empty clip name plays nothing, which is why the count below is 4 and not 5.
  source.PlayOneShot("");
  EXPECT_EQ(app_->audio().playedCount(), 4);
  EXPECT_FALSE(source.isPlaying());  // one-shots are not the source's own voice
}

TEST_P(AudioSourceTest, LoopingClipPlaysUntilStoppedOrDisabled) {
  AudioSource& source = Source();
  source.clip = wav_;
  source.loop = true;
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  source.Play();  // restarts: still one voice of its own
  EXPECT_TRUE(source.isPlaying());
  source.SetEnabled(false);
  EXPECT_FALSE(source.isPlaying());
  // Each Play call counts, the restart included: one before Stop and two after it make 3. Stopping
  // and disabling leave the count alone.
  EXPECT_EQ(app_->audio().playedCount(), 3);
}

TEST_P(AudioSourceTest, PlayOnAwakeStartsWhenSetUpRuns) {
  AudioSource* source = nullptr;
  {
    // While this scope is alive the new component's set-up is held back, leaving time to fill in
    // its fields. The end of the block lets it run, and that is when playOnAwake takes effect, so
    // the braces are part of the test.
    Scene::ConstructionScope building(app_->scene());
    source = &Source();
    source->clip = wav_;
    source->loop = true;
    source->playOnAwake = true;
    EXPECT_FALSE(source->isPlaying());
  }
  EXPECT_TRUE(source->isPlaying());
}

TEST_P(AudioSourceTest, VolumeIsClamped) {
  AudioSource& source = Source();
  source.SetVolume(1.5f);
  EXPECT_EQ(source.volume(), 1.0f);
  source.SetVolume(-1.0f);
  EXPECT_EQ(source.volume(), 0.0f);
  source.clip = wav_;
  source.loop = true;
  source.Play();
  // Changing the volume in mid-play must reach the running voice without ending it.
  source.SetVolume(0.25f);
  EXPECT_EQ(source.volume(), 0.25f);
  EXPECT_TRUE(source.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(AudioBackends, AudioSourceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sdl" : "Null"; });

// With no device nothing can finish playing, so a one-time voice gets a valid id but already
// counts as ended. Clip ids still follow the name: the same name gives the same id, another name a
// different one.
TEST(AudioNull, NonLoopingVoiceEndsAtOnce) {
  NullAudio audio;
  const VoiceId once = audio.Play(audio.Load("a.wav"), 1.0f, 1.0f, false);
  EXPECT_NE(once, 0);
  EXPECT_FALSE(audio.IsPlaying(once));
  EXPECT_EQ(audio.Load("a.wav"), audio.Load("a.wav"));
  EXPECT_NE(audio.Load("a.wav"), audio.Load("b.wav"));
}

// The expected length is floor((frames - 1) / pitch) + 1, or 0 for no input: 10 frames at 0.5 give
// floor(18) + 1 = 19, and 7 frames at 1.5 give 4 + 1 = 5. Reading therefore stops at the last
// input frame and never runs past it.
struct ResampleCase {
  int frames;
  int channels;
  float pitch;
  size_t outFrames;
};

// Named by its inputs and expected length, e.g. "10f_1ch_x0.5->19f".
void PrintTo(const ResampleCase& c, std::ostream* os) {
  *os << c.frames << "f_" << c.channels << "ch_x" << c.pitch << "->" << c.outFrames << "f";
}

class AudioPitchResampler : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(AudioPitchResampler, ReadsTheInputPitchTimesFaster) {
  const auto& c = GetParam();
  // A ramp per channel: channel k of frame i holds 100 * i + k, so frame j of the output must hold
  // 100 * j * pitch + k (linear interpolation of a line is exact).
  std::vector<int16_t> in;
  for (int i = 0; i < c.frames; ++i) {
    for (int k = 0; k < c.channels; ++k) in.push_back(static_cast<int16_t>(100 * i + k));
  }
  const auto out = PitchResampler::Resample(in, c.channels, c.pitch);
  // Asserted, not just expected, because the loop below indexes out by this size.
  ASSERT_EQ(out.size(), c.outFrames * c.channels);
  for (size_t j = 0; j < c.outFrames; ++j) {
    for (int k = 0; k < c.channels; ++k) {
      // For example, at pitch 1.5 output frame 1 reads position 1.5, halfway between 100 and 200,
      // so channel 0 holds 150. The tolerance of 0.5 allows for rounding to a whole sample.
      EXPECT_NEAR(out[j * c.channels + k], 100.0 * j * c.pitch + k, 0.5) << "frame " << j << " channel " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AudioCases, AudioPitchResampler,
                         ::testing::Values(ResampleCase{10, 1, 1.0f, 10}, ResampleCase{10, 1, 2.0f, 5},
                                           ResampleCase{10, 1, 0.5f, 19}, ResampleCase{9, 2, 2.0f, 5},
                                           ResampleCase{7, 2, 1.5f, 5}, ResampleCase{1, 1, 3.0f, 1},
                                           ResampleCase{0, 2, 1.5f, 0}));

// Pitch 1 must fall exactly on a step, so that unpitched sounds are not altered. Values outside
// kMin to kMax go to the nearest bound, and NaN, which no bound would catch by comparison, counts
// as pitch 1. Zero channels give an empty result instead of a division by zero.
TEST(AudioPitchResamplerBuckets, StepsAndBounds) {
  EXPECT_EQ(PitchResampler::Bucket(1.0f) * PitchResampler::kStep, 1.0f);
  EXPECT_EQ(PitchResampler::Bucket(1.51f), PitchResampler::Bucket(1.5f));
  EXPECT_NE(PitchResampler::Bucket(1.56f), PitchResampler::Bucket(1.5f));
  EXPECT_EQ(PitchResampler::Bucket(0.0f), PitchResampler::Bucket(PitchResampler::kMin));
  EXPECT_EQ(PitchResampler::Bucket(100.0f), PitchResampler::Bucket(PitchResampler::kMax));
  EXPECT_EQ(PitchResampler::Bucket(std::nanf("")), PitchResampler::Bucket(1.0f));
  EXPECT_TRUE(PitchResampler::Resample(std::vector<int16_t>{1, 2}, 0, 1.0f).empty());
}


// An effect player that keeps every call: what an application that plays its sounds by name is given.
class RecordingPlayer final : public EffectPlayer {
 public:
  struct Effect {
    std::string name;
    float volume = 0.0f;
    float pitch = 0.0f;
    // Empty when the sound was given no place in the world.
    std::optional<Vec2> at;
  };
  bool PlayEffect(const std::string& name, float volume, float pitch, std::optional<Vec2> at) override {
    effects.push_back({name, volume, pitch, at});
    return true;
  }
  LoopId StartLoop(const std::string& name, float volume) override {
    // Ids start at 1 and are not reused, so 0 is never a live loop. The call carries no pitch or
    // position, hence the 1 and the empty place.
    loops[++lastLoop] = {name, volume, 1.0f, std::nullopt};
    return lastLoop;
  }
  void SetLoopVolume(LoopId loop, float volume) override {
    // The check matters because operator[] would insert a missing entry, and a stopped loop would
    // then look as if it were playing.
    if (loops.contains(loop)) loops[loop].volume = volume;
  }
  void StopLoop(LoopId loop) override { loops.erase(loop); }
  bool loopPlaying(LoopId loop) const override { return loops.contains(loop); }

  std::vector<Effect> effects;
  std::map<LoopId, Effect> loops;
  LoopId lastLoop = 0;
};

// With an effect player the clips are its effects' names: nothing reaches the device, one-offs carry where the
// source is, a looping clip is the player's loop for as long as the source plays it.
TEST(AudioSourceEffects, ClipsGoToTheEffectPlayerByNameFromWhereTheSourceIs) {
  Application app;
  RecordingPlayer player;
  app.SetEffectPlayer(&player);
  Object& speaker = app.scene().CreateObject("Speaker");
  speaker.transform().SetPosition({3.0f, -2.0f, 0.0f});
  AudioSource& source = speaker.AddComponent<AudioSource>();
  source.SetVolume(0.5f);
  source.pitch = 1.25f;
  source.PlayOneShot("shot", 0.5f);
  source.clip = "impact";
  source.Play();
  ASSERT_EQ(player.effects.size(), 2u);
  EXPECT_EQ(player.effects[0].name, "shot");
  // The shot's own volume is multiplied by the source's: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(player.effects[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(player.effects[0].pitch, 1.25f);
  ASSERT_TRUE(player.effects[0].at.has_value());
  EXPECT_EQ(*player.effects[0].at, Vec2(3.0f, -2.0f));
  EXPECT_EQ(player.effects[1].name, "impact");
  EXPECT_EQ(app.audio().playedCount(), 0);

  source.clip = "hum";
  source.loop = true;
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  ASSERT_EQ(player.loops.size(), 1u);
  source.SetVolume(0.75f);
  EXPECT_FLOAT_EQ(player.loops.begin()->second.volume, 0.75f);
  source.Play();  // restarts: still one loop
  EXPECT_EQ(player.loops.size(), 1u);
  // Switching off the object, not the component, must end the loop as well.
  speaker.SetActive(false);
  EXPECT_TRUE(player.loops.empty()) << "a source switched off stops its loop";
  EXPECT_FALSE(source.isPlaying());
  // player was declared after app and so is destroyed before it. Detaching it keeps app from
  // holding a dangling pointer while it shuts down.
  app.SetEffectPlayer(nullptr);
}

// A button's click sound plays on each click that counts, before what the click does; none when it has none.
TEST(AudioSourceEffects, AButtonSoundsItsClickOnlyWhileInteractable) {
  Application app;
  RecordingPlayer player;
  app.SetEffectPlayer(&player);
  UIButton& button = app.scene().CreateObject("Button").AddComponent<UIButton>();
  // A count the test cannot reach, so a listener that never ran would show. The listener notes how
  // many sounds were already heard: 1 after the second click means the sound came before the
  // action.
  size_t heardBeforeClick = 99;
  button.AddListener([&] { heardBeforeClick = player.effects.size(); });
  button.OnPointerClick({});
  EXPECT_TRUE(player.effects.empty()) << "no click sound given";
  button.clickSound = "click";
  button.OnPointerClick({});
  ASSERT_EQ(player.effects.size(), 1u);
  EXPECT_EQ(player.effects[0].name, "click");
  EXPECT_FALSE(player.effects[0].at.has_value()) << "the interface sounds alike wherever the camera is";
  EXPECT_EQ(heardBeforeClick, 1u);
  button.interactable = false;
  button.OnPointerClick({});
  EXPECT_EQ(player.effects.size(), 1u);
  app.SetEffectPlayer(nullptr);
}

}  // namespace
}  // namespace Engine
