#include "engine/audio/MixBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Engine {

namespace {

// The sound's peak in the window `index` windows after its start; 0 once it is over.
double PeakAt(const MixBudget::Sound& sound, int64_t index) {
  if (index < 0) return 0.0;
  if (!sound.peaks) return sound.level;
  const auto& peaks = *sound.peaks;
  if (peaks.empty()) return 0.0;
  if (sound.loops) return peaks[static_cast<size_t>(index) % peaks.size()];
  return static_cast<size_t>(index) < peaks.size() ? peaks[static_cast<size_t>(index)] : 0.0;
}

}  // namespace

std::vector<float> MixBudget::Peaks(std::span<const int16_t> pcm, int channels, int sampleRate) {
  const auto window = static_cast<size_t>(std::lround(kWindow * sampleRate)) * static_cast<size_t>(channels);
  std::vector<float> peaks((pcm.size() + window - 1) / window, 0.0f);
  for (size_t i = 0; i < pcm.size(); ++i) {
    float& peak = peaks[i / window];
    peak = std::max(peak, static_cast<float>(std::abs(static_cast<int>(pcm[i]))) / 32767.0f);
  }
  return peaks;
}

void MixBudget::SetVolume(VoiceId voice, double volume) {
  if (const auto it = sounds_.find(voice); it != sounds_.end()) it->second.volume = volume;
}

double MixBudget::Demand(double now, double ahead, const Sound* extra) const {
  // Each sound's windows are counted from its own start (and pass faster when it plays faster), so they do not
  // line up with the mix's: a window of the mix takes the highest of every window of the sound it overlaps.
  double most = 0.0;
  for (double t = now; t <= now + ahead + 1e-9; t += kWindow) {
    double sum = 0.0;
    const auto add = [&](const Sound& s) {
      const auto first = static_cast<int64_t>(std::floor((t - s.started) * s.rate / kWindow));
      const auto last = static_cast<int64_t>(std::floor((t + kWindow - s.started) * s.rate / kWindow));
      double peak = 0.0;
      for (int64_t i = first; i <= last; ++i) peak = std::max(peak, PeakAt(s, i));
      sum += s.volume * peak;
    };
    for (const auto& [voice, sound] : sounds_) add(sound);
    if (extra) add(*extra);
    most = std::max(most, sum);
  }
  return most;
}

}  // namespace Engine
