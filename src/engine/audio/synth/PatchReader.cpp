#include "engine/audio/synth/PatchReader.h"

namespace Engine::Synth {

namespace {

using Json = ParamReader::Json;

bool ReadEnvelope(ParamReader& voice, PatchReader::Pitch pitch, bool looping, EnvelopeParams& out,
                  std::string& error) {
  const Json* object = voice.Object("envelope");
  // Object gives null both for an absent field and after a fault; ok() tells the two apart, so a
  // missing envelope succeeds and keeps the defaults.
  if (!object) return voice.ok();
  if (looping) return voice.Fail("a looping sound sounds until stopped and takes no \"envelope\"");
  ParamReader r(*object, voice.context() + " envelope", error);
  r.Number("attack", out.attack, 0.0, 10.0)
      .Number("decay", out.decay, 0.0, 10.0)
      .Number("sustain", out.sustain, 0.0, 1.0)
      .Number("release", out.release, 0.0, 10.0)
      .Number("curve", out.curve, 0.2, 8.0);
  if (pitch == PatchReader::Pitch::NoteRatio) {
    // NoteVoice in the sequencer overwrites the hold with what the note's length leaves after
    // attack and decay, so a value given here would be lost.
    if (r.Value("hold")) return r.Fail("\"hold\" comes from the length of the note");
  } else {
    r.Number("hold", out.hold, 0.0, 10.0);
  }
  if (!r.Finish()) return false;
  // The defaults add up to 0.152 s, so only explicit zeros get here. An instrument's hold is still
  // 0 at this point, so its attack, decay and release cannot all be zero, however long its notes
  // are.
  if (out.length() <= 0.0) return r.Fail("the envelope lasts no time");
  return true;
}

bool ReadFilter(ParamReader& voice, FilterParams& out, std::string& error) {
  const Json* object = voice.Object("filter");
  if (!object) return voice.ok();
  ParamReader r(*object, voice.context() + " filter", error);
  r.Choice("type", out.type,
           {{"lowpass", FilterType::LowPass},
            {"highpass", FilterType::HighPass},
            {"bandpass", FilterType::BandPass},
            {"lowpass1", FilterType::OnePoleLowPass},
            {"highpass1", FilterType::OnePoleHighPass}});
  // None is not among the choices, so it can only mean that the field was absent.
  if (r.ok() && out.type == FilterType::None) return r.Fail("\"type\" is missing");
  if (r.ok() && !r.Value("cutoff")) return r.Fail("\"cutoff\" is missing");
  r.Number("cutoff", out.cutoff, 10.0, 20000.0);
  // Must come between the two reads: with no "cutoffEnd" the filter then stays put. Otherwise a
  // cutoff of 200 would slide to the struct's default of 1000.
  out.cutoffEnd = out.cutoff;
  r.Number("cutoffEnd", out.cutoffEnd, 10.0, 20000.0).Number("q", out.q, 0.1, 30.0).Number("time", out.time, 0.0, 10.0);
  return r.Finish();
}

// `maxDepth` carries the unit of the wobble: up to 24 semitones for vibrato, up to 1 for tremolo.
bool ReadWobble(ParamReader& voice, const char* field, double maxDepth, WobbleParams& out, std::string& error) {
  const Json* object = voice.Object(field);
  if (!object) return voice.ok();
  ParamReader r(*object, voice.context() + " " + field, error);
  r.Number("rate", out.rate, 0.0, 50.0).Number("depth", out.depth, 0.0, maxDepth);
  return r.Finish();
}

bool ReadFm(ParamReader& voice, FmParams& out, std::string& error) {
  const Json* object = voice.Object("fm");
  if (!object) return voice.ok();
  ParamReader r(*object, voice.context() + " fm", error);
  if (r.ok() && !r.Value("ratio")) return r.Fail("\"ratio\" is missing");
  r.Number("ratio", out.ratio, 0.01, 32.0).Number("index", out.index, 0.0, 50.0);
  // As with the filter's cutoff, an absent end value means no movement, not a slide to the default
  // of 0.
  out.indexEnd = out.index;
  r.Number("indexEnd", out.indexEnd, 0.0, 50.0);
  return r.Finish();
}

// The pitch fields: "frequency"/"frequencyEnd" in Hz for effects, "ratio"/"ratioEnd" for instruments. Noise
// needs none (white); a tone must have one.
bool ReadPitch(ParamReader& r, PatchReader::Pitch pitch, VoiceParams& out) {
  // Relies on `out.wave` having been read already.
  const bool noise = out.wave == Waveform::Noise;
  const bool ratio = pitch == PatchReader::Pitch::NoteRatio;
  const char* start = ratio ? "ratio" : "frequency";
  const char* end = ratio ? "ratioEnd" : "frequencyEnd";
  const double min = ratio ? 0.01 : 1.0;
  const double max = ratio ? 64.0 : (noise ? kSampleRate : 20000.0);
  // An instrument tone without a "ratio" plays the note's own frequency. Zero stands for white
  // noise, and an effect tone never keeps it, because the next check demands a "frequency".
  out.frequency = ratio && !noise ? 1.0 : 0.0;
  if (!ratio && !noise && r.ok() && !r.Value(start)) return r.Fail("a tone needs a \"frequency\"");
  r.Number(start, out.frequency, noise ? 0.0 : min, max);
  out.frequencyEnd = out.frequency;
  r.Number(end, out.frequencyEnd, noise ? 0.0 : min, max);
  // Only noise can reach zero, as the lower limit for tones is above it. Noise with "frequencyEnd"
  // 400 and no "frequency" has a start of 0 and is refused; "frequency" 400 alone passes, since
  // the end was set to 400 too.
  if (r.ok() && (out.frequency == 0.0) != (out.frequencyEnd == 0.0)) {
    return r.Fail(std::string("white noise cannot sweep: give \"") + start + "\" and \"" + end + "\" both or neither");
  }
  return r.ok();
}

bool ReadVoice(const Json& object, const std::string& context, PatchReader::Pitch pitch, bool looping,
               VoiceParams& out, std::string& error) {
  ParamReader r(object, context, error);
  r.Choice("wave", out.wave,
           {{"sine", Waveform::Sine},
            {"square", Waveform::Square},
            {"saw", Waveform::Saw},
            {"triangle", Waveform::Triangle},
            {"noise", Waveform::Noise}});
  if (r.ok() && r.Value("color") && out.wave != Waveform::Noise) return r.Fail("\"color\" is for noise voices");
  r.Choice("color", out.color,
           {{"white", NoiseColor::White},
            {"pink", NoiseColor::Pink},
            {"brown", NoiseColor::Brown}});
  if (!ReadPitch(r, pitch, out)) return false;
  r.Number("sweep", out.sweep, 0.0, 10.0)
      .Choice("curve", out.curve, {{"exponential", SweepCurve::Exponential}, {"linear", SweepCurve::Linear}})
      .Number("duty", out.duty, 0.01, 0.99)
      .Numbers("arpeggio", out.arpeggio, -48.0, 48.0)
      .Number("arpeggioStep", out.arpeggioStep, 0.005, 2.0)
      .Number("drive", out.drive, 0.0, 1.0)
      .Number("gain", out.gain, 0.0, 4.0)
      .Number("start", out.start, 0.0, 5.0)
      .Unsigned("seed", out.seed);
  if (pitch == PatchReader::Pitch::NoteRatio) {
    r.Number("pan", out.pan, -1.0, 1.0);
  } else if (r.ok() && r.Value("pan")) {
    return r.Fail("\"pan\" is for music: effects are mono");
  }
  if (!r.ok() || !ReadWobble(r, "vibrato", 24.0, out.vibrato, error) ||
      !ReadWobble(r, "tremolo", 1.0, out.tremolo, error) || !ReadFm(r, out.fm, error) ||
      !ReadEnvelope(r, pitch, looping, out.envelope, error) || !ReadFilter(r, out.filter, error)) {
    return false;
  }
  return r.Finish();
}

bool ReadLoop(ParamReader& reader, LoopParams& out, std::string& error) {
  const Json* object = reader.Object("loop");
  if (!object) return reader.ok();
  ParamReader r(*object, reader.context() + " loop", error);
  if (r.ok() && !r.Value("length")) return r.Fail("\"length\" is missing");
  r.Number("length", out.length, 0.05, 10.0).Number("crossfade", out.crossfade, 0.0, 1.0);
  // The default crossfade of 0.05 is checked too, so a loop shorter than 0.1 s has to give its
  // own: a length of 0.08 allows at most 0.04.
  if (r.ok() && out.crossfade > out.length / 2.0) return r.Fail("\"crossfade\" must be at most half the length");
  return r.Finish();
}

}  // namespace

bool PatchReader::ReadVoices(ParamReader& reader, Pitch pitch, bool looping, std::vector<VoiceParams>& out,
                             std::string& error) {
  const Json* voices = reader.Value("voices");
  if (!reader.ok()) return false;
  if (!voices || !voices->is_array() || voices->empty() || voices->size() > kMaxVoices) {
    return reader.Fail("\"voices\" must be a list of 1 to " + std::to_string(kMaxVoices) + " voices");
  }
  out.clear();
  for (const Json& entry : *voices) {
    VoiceParams voice;
    if (!ReadVoice(entry, reader.context() + " voice " + std::to_string(out.size() + 1), pitch, looping, voice,
                   error)) {
      return false;
    }
    out.push_back(std::move(voice));
  }
  return true;
}

bool PatchReader::ReadEcho(ParamReader& reader, EchoParams& out, std::string& error) {
  const Json* object = reader.Object("echo");
  if (!object) return reader.ok();
  ParamReader r(*object, reader.context() + " echo", error);
  // Feedback stops short of 1 so that each repeat is weaker than the one before and the echo dies
  // away.
  r.Number("time", out.time, 0.0, 2.0)
      .Number("feedback", out.feedback, 0.0, 0.95)
      .Number("mix", out.mix, 0.0, 1.0)
      .Number("damping", out.damping, 0.0, 1.0);
  return r.Finish();
}

bool PatchReader::ReadReverb(ParamReader& reader, ReverbParams& out, std::string& error) {
  const Json* object = reader.Object("reverb");
  if (!object) return reader.ok();
  ParamReader r(*object, reader.context() + " reverb", error);
  r.Number("size", out.size, 0.0, 1.0).Number("damping", out.damping, 0.0, 1.0).Number("mix", out.mix, 0.0, 1.0);
  return r.Finish();
}

bool PatchReader::ReadPatch(ParamReader& reader, SoundPatch& out, std::string& error) {
  reader.Number("level", out.level, 0.01, 1.0);
  // Fills `out.loop`, on which loops() below depends, both for refusing effects and for refusing
  // envelopes in the voices.
  if (!ReadLoop(reader, out.loop, error)) return false;
  if (out.loops() && (reader.Value("echo") || reader.Value("reverb"))) {
    return reader.Fail("a looping sound takes no \"echo\" or \"reverb\": their tails would not loop");
  }
  return ReadVoices(reader, Pitch::Absolute, out.loops(), out.voices, error) && ReadEcho(reader, out.echo, error) &&
         ReadReverb(reader, out.reverb, error);
}

}  // namespace Engine::Synth
