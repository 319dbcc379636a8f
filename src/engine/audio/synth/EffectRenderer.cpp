#include "engine/audio/synth/EffectRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/synth/Echo.h"
#include "engine/audio/synth/Reverb.h"
#include "engine/audio/synth/SampleBuffer.h"
#include "engine/audio/synth/Voice.h"

namespace Engine::Synth {

namespace {

// The tail is cut where it stays below -70 dB of the peak, then faded over 10 ms so it ends without a click.
constexpr double kSilenceFloor = 3.16e-4;
constexpr double kFadeSeconds = 0.01;
constexpr size_t kCancelCheck = 8192;

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

size_t Samples(double seconds, double sampleRate) { return static_cast<size_t>(std::lround(seconds * sampleRate)); }

// Adds every voice into `out`; false when cancelled.
bool MixVoices(const SoundPatch& patch, double sampleRate, std::vector<double>& out, const std::atomic<bool>* cancel) {
  for (const VoiceParams& params : patch.voices) {
    Voice voice(params, sampleRate, patch.loops(), patch.loop.length);
    const size_t from = Samples(params.start, sampleRate);
    const size_t count = patch.loops() ? out.size() : voice.length();
    for (size_t i = 0; i < count && from + i < out.size(); ++i) {
      if (i % kCancelCheck == 0 && Cancelled(cancel)) return false;
      out[from + i] += voice.Next();
    }
  }
  return true;
}

std::vector<double> RenderOnce(const SoundPatch& patch, double sampleRate, const std::atomic<bool>* cancel) {
  size_t dry = 0;
  for (const VoiceParams& params : patch.voices) {
    dry = std::max(dry, Samples(params.start, sampleRate) + Voice(params, sampleRate).length());
  }
  const double tail = Echo::TailSeconds(patch.echo) + Reverb::TailSeconds(patch.reverb);
  std::vector<double> out(std::min(dry + Samples(tail, sampleRate), Samples(EffectRenderer::kMaxSeconds, sampleRate)));
  if (!MixVoices(patch, sampleRate, out, cancel)) return {};
  Echo echo(patch.echo, sampleRate);
  Reverb reverb(patch.reverb, sampleRate);
  const bool reverberates = patch.reverb.mix > 0.0;
  for (double& x : out) {
    x = echo.Process(x);
    if (reverberates) x += patch.reverb.mix * reverb.Process(x);
  }
  SampleBuffer::BlockDc(out, 1, sampleRate);
  SampleBuffer::TrimSilence(out, kSilenceFloor, kFadeSeconds, sampleRate);
  return out;
}

// Renders a crossfade's length beyond the loop and blends it into the start at equal power (the voices of a
// loop are noise-like, uncorrelated between the two ends): the last sample runs on into the first.
std::vector<double> RenderLoop(const SoundPatch& patch, double sampleRate, const std::atomic<bool>* cancel) {
  const size_t length = std::max<size_t>(Samples(patch.loop.length, sampleRate), 1);
  const size_t fade = std::min(Samples(patch.loop.crossfade, sampleRate), length / 2);
  std::vector<double> raw(length + fade);
  if (!MixVoices(patch, sampleRate, raw, cancel)) return {};
  SampleBuffer::BlockDc(raw, 1, sampleRate);
  std::vector<double> out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
  for (size_t i = 0; i < fade; ++i) {
    const double x = std::numbers::pi / 2.0 * static_cast<double>(i) / static_cast<double>(fade);
    out[i] = raw[i] * std::sin(x) + raw[length + i] * std::cos(x);
  }
  return out;
}

}  // namespace

std::vector<double> EffectRenderer::Render(const SoundPatch& patch, double sampleRate,
                                           const std::atomic<bool>* cancel) {
  std::vector<double> out =
      patch.loops() ? RenderLoop(patch, sampleRate, cancel) : RenderOnce(patch, sampleRate, cancel);
  if (Cancelled(cancel)) return {};
  SampleBuffer::Normalise(out, patch.level);
  return out;
}

}  // namespace Engine::Synth
