// The sound files' format: what a bank takes, how variants and fingerprints come out, and a clear message naming
// the sound and the field for every kind of bad parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/audio/SoundBank.h"
#include "engine/audio/synth/MusicReader.h"

namespace Engine {
namespace {

// The smallest voice the tests share. It sets its own envelope, which matters below, where a
// looping sound must refuse one.
constexpr const char* kBlip = R"({"wave": "sine", "frequency": 880, "envelope": {"decay": 0.05}})";

// Takes the inside of the "sounds" object, that is, one or more name and value pairs without the
// outer braces.
std::string Effects(const std::string& sounds) { return R"({"sounds": {)" + sounds + "}}"; }

// A track around `patterns` and `song`, with one instrument "click" (its pitch the note's).
std::string Music(const std::string& patterns, const std::string& song, const std::string& extra = "") {
  // The extra fields go in front of "instruments", so a non-empty value must end with a comma, as
  // in "tempo": 90, with the comma included.
  return R"({"music": {"tune": {)" + extra +
         R"("instruments": {"click": {"voices": [{"wave": "sine", "envelope": {"decay": 0.05}}]}}, "patterns": {)" +
         patterns + R"(}, "song": )" + song + "}}}";
}

// A sound with variants is split into numbered entries counted from 1, and its own name then leads
// to the list of them instead of to a sound. Each variant starts from the shared voices and
// changes what it names.
TEST(SoundBank, ReadsEffectsWithTheirMixAndVariants) {
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(bank.AddEffects(R"({"mix": {"effects": 0.6, "music": 0.3}, "sounds": {
      "blip": {"level": 0.5, "maxVoices": 2, "voices": [)" + std::string(kBlip) + R"(]},
      "hurt": {"voices": [)" + kBlip + R"(], "variants": [{"pitch": 1}, {"pitch": 2, "seed": 4, "level": 0.3}]}}})",
                              error))
      << error;
  EXPECT_DOUBLE_EQ(bank.effectsGain(), 0.6);
  EXPECT_DOUBLE_EQ(bank.musicGain(), 0.3);
  const SoundEntry* blip = bank.Find("blip");
  ASSERT_NE(blip, nullptr);
  EXPECT_EQ(blip->maxVoices, 2);
  EXPECT_DOUBLE_EQ(blip->effect.level, 0.5);
  EXPECT_EQ(bank.Find("hurt"), nullptr) << "a group is not a sound of its own";
  ASSERT_NE(bank.Variants("hurt"), nullptr);
  EXPECT_EQ(*bank.Variants("hurt"), (std::vector<std::string>{"hurt-1", "hurt-2"}));
  const SoundEntry* second = bank.Find("hurt-2");
  ASSERT_NE(second, nullptr);
  // The variant's pitch multiplies the voice's frequency, 880 * 2 = 1760. The seed is not copied
  // as given, a 4 arriving at the voice as 5, while the level of 0.3 is taken over unchanged.
  EXPECT_DOUBLE_EQ(second->effect.voices[0].frequency, 1760.0);
  EXPECT_EQ(second->effect.voices[0].seed, 5u);
  EXPECT_DOUBLE_EQ(second->effect.level, 0.3);
  // The variants differ in their parameters, so their fingerprints must differ too; otherwise both
  // would share one cached file's identity.
  EXPECT_NE(bank.Find("hurt-1")->key, second->key);
}

// A sound is whole up to "near", fades evenly to "quietest" at "far", and stays there beyond.
TEST(SoundBank, HearingFadesASoundEvenlyFromNearToFar) {
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(bank.AddEffects(R"({"mix": {"hearing": {"near": 10, "far": 30, "quietest": 0.2}}, "sounds": {
      "blip": {"voices": [)" + std::string(kBlip) + "]}}}",
                              error))
      << error;
  const Hearing& hearing = bank.hearing();
  // Halfway from 10 to 30 half of the drop is done: 1 - 0.5 * (1 - 0.2) = 0.6 at distance 20. Both
  // ends are listed as well, because a wrong comparison would show there first.
  const std::vector<std::pair<double, double>> distanceGain = {{0, 1.0}, {10, 1.0}, {20, 0.6}, {30, 0.2}, {500, 0.2}};
  for (const auto& [distance, gain] : distanceGain) EXPECT_NEAR(hearing.Gain(distance), gain, 1e-9) << distance;
  EXPECT_DOUBLE_EQ(hearing.Gain(std::nan("")), 1.0) << "an unknown distance is not a reason for silence";
  // With near equal to far the fade has no width to divide by, so anything past 5 goes straight to
  // the quietest gain.
  EXPECT_DOUBLE_EQ((Hearing{5, 5, 0.5}.Gain(5.0001)), 0.5) << "a hard edge where near and far meet";
}

TEST(SoundBank, AFingerprintFollowsTheParametersAndNothingElse) {
  const auto key = [](const std::string& json) {
    SoundBank bank;
    std::string error;
    EXPECT_TRUE(bank.AddEffects(json, error)) << error;
    return bank.Find("blip") ? bank.Find("blip")->key : 0;
  };
  const uint64_t base = key(Effects(R"("blip": {"voices": [)" + std::string(kBlip) + "]}"));
  const std::string spaced = Effects(R"("blip" :  { "voices" :  [)" + std::string(kBlip) + "]}");
  EXPECT_EQ(base, key(spaced)) << "spacing";
  EXPECT_EQ(base, key(Effects(R"("other": {"voices": [)" + std::string(kBlip) + R"(]}, "blip": {"voices": [)" + kBlip +
                              "]}")))
      << "its neighbours";
  EXPECT_NE(base, key(Effects(R"("blip": {"level": 0.5, "voices": [)" + std::string(kBlip) + "]}")));
  EXPECT_NE(base,
            key(Effects(R"("blip": {"voices": [{"wave": "sine", "frequency": 881, "envelope": {"decay": 0.05}}]})")));
}

TEST(SoundBank, ReadsMusicAndKeepsNamesApart) {
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(bank.AddMusic(Music(R"("beat": {"instrument": "click", "steps": "x . x . | A4+C5:0.5 - - ."})",
                                  R"([["beat"]])", R"("tempo": 90, )"),
                            error))
      << error;
  const SoundEntry* tune = bank.Find("tune");
  ASSERT_NE(tune, nullptr);
  EXPECT_EQ(tune->kind, SoundEntry::Kind::Music);
  EXPECT_EQ(tune->channels(), 2);
  EXPECT_TRUE(tune->loops());
  ASSERT_EQ(tune->music.patterns.size(), 1u);
  const Synth::Pattern& beat = tune->music.patterns[0];
  EXPECT_EQ(beat.steps, 8);
  ASSERT_EQ(beat.notes.size(), 3u);
  EXPECT_EQ(beat.notes[2].step, 4);
  EXPECT_EQ(beat.notes[2].length, 3);
  EXPECT_EQ(beat.notes[2].frequencies.size(), 2u);
  EXPECT_DOUBLE_EQ(beat.notes[2].velocity, 0.5);
  EXPECT_FALSE(bank.AddEffects(Effects(R"("tune": {"voices": [)" + std::string(kBlip) + "]}"), error));
  EXPECT_NE(error.find("\"tune\" is defined twice"), std::string::npos) << error;
}

// Notes follow equal temperament with A4 at 440 Hz: C4 lies nine semitones lower, 440 * 2^(-9/12)
// = 261.626, and A0 four octaves lower, 440 / 16 = 27.5. A sharp and the flat of the note above it
// are the same pitch.
TEST(SoundBank, NotesAreNamedAsMusiciansWriteThem) {
  using Synth::MusicReader;
  EXPECT_DOUBLE_EQ(*MusicReader::NoteFrequency("A4"), 440.0);
  EXPECT_NEAR(*MusicReader::NoteFrequency("C4"), 261.626, 1e-3);
  EXPECT_DOUBLE_EQ(*MusicReader::NoteFrequency("A#4"), *MusicReader::NoteFrequency("Bb4"));
  EXPECT_NEAR(*MusicReader::NoteFrequency("A0"), 27.5, 1e-9);
  EXPECT_NEAR(*MusicReader::NoteFrequency("B8"), 7902.13, 1e-2);
  // Each one breaks a different part of the form: the letter, the octave's range, a missing octave
  // with and without an accidental, lower case, an octave of two digits, and no text at all.
  for (const char* bad : {"H4", "A9", "A", "A#", "a4", "Ab10", ""}) {
    EXPECT_FALSE(MusicReader::NoteFrequency(bad)) << bad;
  }
}

// One refused input. The name becomes part of the test's name, so it must be unique and made of
// letters and digits. The message is a part of the expected error, not all of it, and music
// chooses which of the bank's two readers gets the text.
struct BadCase {
  const char* name;
  bool music;
  std::string json;
  const char* message;
};
// Without this, gtest would print the struct's raw bytes, which hold pointers and say nothing
// useful about the case.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SoundBankRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(SoundBankRefuses, WithAMessageNamingTheSoundAndTheField) {
  const BadCase& c = GetParam();
  SoundBank bank;
  std::string error;
  EXPECT_FALSE(c.music ? bank.AddMusic(c.json, error) : bank.AddEffects(c.json, error));
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
  // A sound that was read without fault before the bad one must not stay behind either. In the
  // VariantClash case "s" is valid by itself, yet the bank ends up empty.
  EXPECT_TRUE(bank.entries().empty()) << "all or nothing";
}

// Builds a sound "s" with a single voice from that voice's fields, which is why the expected
// messages speak of sound "s" voice 1.
std::string Voice(const std::string& fields) { return Effects(R"("s": {"voices": [{)" + fields + "}]}"); }
// Puts the fields on the sound itself, beside one good voice, so that the field under test is all
// there is to refuse. A comma is added after them, so they must be neither empty nor end in one.
std::string Sound(const std::string& fields) {
  return Effects(R"("s": {)" + fields + R"(, "voices": [)" + std::string(kBlip) + "]}");
}

// The cases live outside the test macros: the preprocessor does not take every raw string as a macro argument.
std::vector<BadCase> BadCases() {
  const std::string longPattern = [] {
    std::string steps;
    for (int i = 0; i < 256; ++i) steps += "x ";
    return steps;
  }();
  return {

        BadCase{"NotJson", false, "{", "not valid JSON"},
        BadCase{"HearingFarBeforeNear", false,
                R"({"mix": {"hearing": {"near": 20, "far": 10}}, "sounds": {"s": {"voices": [)" + std::string(kBlip) +
                    "]}}}",
                "mix's hearing: \"far\" must not be nearer than \"near\""},
        BadCase{"HearingLouderThanWhole", false,
                R"({"mix": {"hearing": {"quietest": 1.5}}, "sounds": {"s": {"voices": [)" + std::string(kBlip) +
                    "]}}}",
                "mix's hearing: \"quietest\""},
        BadCase{"NoSounds", false, R"({"sounds": {}})", "\"sounds\" must name at least one sound"},
        BadCase{"UnknownTopField", false, R"({"sound": {}})", "sounds: unknown field \"sound\""},
        BadCase{"BadName", false, Effects(R"("Shot-Pistol": {"voices": [)" + std::string(kBlip) + "]}"),
                "sound \"Shot-Pistol\": a name is lower-case"},
        BadCase{"NoVoices", false, Effects(R"("s": {"level": 0.5})"),
                "sound \"s\": \"voices\" must be a list of 1 to 16"},
        BadCase{"MisspeltField", false, Voice(R"("wave": "sine", "frequency": 440, "frequncy": 3)"),
                "sound \"s\" voice 1: unknown field \"frequncy\""},
        BadCase{"UnknownWave", false, Voice(R"("wave": "sqare", "frequency": 440)"),
                "\"wave\" must be one of sine, square, saw, triangle, noise, not \"sqare\""},
        BadCase{"ToneWithoutPitch", false, Voice(R"("wave": "saw")"), "voice 1: a tone needs a \"frequency\""},
        BadCase{"PitchOutOfRange", false, Voice(R"("wave": "sine", "frequency": 30000)"),
                "\"frequency\" must be from 1 to 20000, not 30000"},
        BadCase{"PitchNotANumber", false, Voice(R"("wave": "sine", "frequency": "high")"),
                "\"frequency\" must be a number, not \"high\""},
        BadCase{"SilentEnvelope", false,
                Voice(R"("wave": "noise", "envelope": {"attack": 0, "decay": 0, "release": 0})"),
                "voice 1 envelope: the envelope lasts no time"},
        BadCase{"FilterWithoutCutoff", false, Voice(R"("wave": "noise", "filter": {"type": "lowpass"})"),
                "voice 1 filter: \"cutoff\" is missing"},
        BadCase{"UnknownFilter", false, Voice(R"("wave": "noise", "filter": {"type": "notch", "cutoff": 100})"),
                "\"type\" must be one of lowpass, highpass, bandpass, lowpass1, highpass1"},
        BadCase{"ColourOfATone", false, Voice(R"("wave": "sine", "frequency": 440, "color": "pink")"),
                "\"color\" is for noise voices"},
        BadCase{"PanInAnEffect", false, Voice(R"("wave": "noise", "pan": 0.5)"), "\"pan\" is for music"},
        BadCase{"LevelZero", false, Sound(R"("level": 0)"), "sound \"s\": \"level\" must be from 0.01 to 1, not 0"},
        BadCase{"TooManyVoicesAtOnce", false, Sound(R"("maxVoices": 40)"), "\"maxVoices\" must be from 1 to 16"},
        BadCase{"OneVariant", false, Sound(R"("variants": [{"pitch": 1}])"), "\"variants\" must be a list of 2 to 16"},
        BadCase{"VariantField", false, Sound(R"("variants": [{"pitch": 1}, {"speed": 2}])"),
                "sound \"s\" variant 2: unknown field \"speed\""},
        BadCase{"VariantClash", false,
                Effects(R"("s": {"voices": [)" + std::string(kBlip) + R"(], "variants": [{}, {}]}, )"
                        R"("s-2": {"voices": [)" + kBlip + "]}"),
                "sound \"s-2\" is defined twice"},
        BadCase{"LoopWithEnvelope", false,
                Effects(R"("s": {"loop": {"length": 1}, "voices": [)" + std::string(kBlip) + "]}"),
                "a looping sound sounds until stopped and takes no \"envelope\""},
        BadCase{"LoopWithReverb", false,
                Effects(R"("s": {"loop": {"length": 1}, "reverb": {"mix": 0.2}, "voices": [{"wave": "noise"}]})"),
                "a looping sound takes no \"echo\" or \"reverb\""},
        BadCase{"LongCrossfade", false,
                Effects(R"("s": {"loop": {"length": 1, "crossfade": 0.6}, "voices": [{"wave": "noise"}]})"),
                "sound \"s\" loop: \"crossfade\" must be at most half the length"},
        BadCase{"FeedbackThatNeverDies", false, Sound(R"("echo": {"time": 0.1, "feedback": 1.0})"),
                "sound \"s\" echo: \"feedback\" must be from 0 to 0.95"},
        BadCase{"MusicNotJson", true, "[", "not valid JSON"},
        BadCase{"UnknownInstrument", true, Music(R"("p": {"instrument": "piano", "steps": "x"})", R"([["p"]])"),
                "music \"tune\" pattern \"p\": no instrument is called \"piano\""},
        BadCase{"UnknownNote", true, Music(R"("p": {"instrument": "click", "steps": "x . H3 ."})", R"([["p"]])"),
                "pattern \"p\": step 3 (\"H3\"): \"H3\" is not a note"},
        BadCase{"HoldWithoutNote", true, Music(R"("p": {"instrument": "click", "steps": "- x"})", R"([["p"]])"),
                "step 1 (\"-\"): \"-\" holds a note, but none sounds before it"},
        BadCase{"LoudVelocity", true, Music(R"("p": {"instrument": "click", "steps": "x:2"})", R"([["p"]])"),
                "the velocity after \":\" must be above 0 and at most 1"},
        BadCase{"EmptyPattern", true, Music(R"("p": {"instrument": "click", "steps": " | "})", R"([["p"]])"),
                "\"steps\" has no steps"},
        BadCase{"UnknownPatternInSong", true, Music(R"("p": {"instrument": "click", "steps": "x"})", R"([["p", "q"]])"),
                "song row 1: no pattern is called \"q\""},
        BadCase{"PatternsThatDoNotFit", true,
                Music(R"("a": {"instrument": "click", "steps": "x . ."}, )"
                      R"("b": {"instrument": "click", "steps": "x . . ."})",
                      R"([["a", "b"]])"),
                "song row 1: a pattern of 3 steps does not fit a whole number of times into the row's 4"},
        BadCase{"EmptySong", true, Music(R"("p": {"instrument": "click", "steps": "x"})", "[]"),
                "\"song\" must be a list of 1 to 256 rows"},
        BadCase{"TooLong", true,
                Music(R"("p": {"instrument": "click", "steps": ")" + longPattern + R"("})",
                      R"([["p"], ["p"], ["p"], ["p"], ["p"], ["p"], ["p"], ["p"], ["p"], ["p"]])", R"("tempo": 60, )"),
                "the song lasts 640 s, more than the 120 s a loop may"},
        BadCase{"HoldInAnInstrument", true,
                R"({"music": {"tune": {"instruments": {"click": {"voices": [{"wave": "sine",
                    "envelope": {"hold": 1}}]}}, "patterns": {"p": {"instrument": "click", "steps": "x"}},
                    "song": [["p"]]}}})",
                "instrument \"click\" voice 1 envelope: \"hold\" comes from the length of the note"},
        BadCase{"HertzInAnInstrument", true,
                R"({"music": {"tune": {"instruments": {"click": {"voices": [{"wave": "sine", "frequency": 440}]}},
                    "patterns": {"p": {"instrument": "click", "steps": "x"}}, "song": [["p"]]}}})",
                "instrument \"click\" voice 1: unknown field \"frequency\""},
        BadCase{"BadOwnNote", true,
                R"({"music": {"tune": {"instruments": {"click": {"note": "middle C", "voices": [{"wave": "sine"}]}},
                    "patterns": {"p": {"instrument": "click", "steps": "x"}}, "song": [["p"]]}}})",
                "instrument \"click\": \"note\" must be a note such as \"C4\", not \"middle C\""}};
}

// ValuesIn copies the cases, so the temporary vector may go. The lambda turns each case's name
// into the test's suffix, which lets a single case be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, SoundBankRefuses, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Engine
