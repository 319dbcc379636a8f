#pragma once
// What the playing sounds can still reach together. A synthesised sound's future is known: its peak in every
// window of kWindow seconds is measured when it is made, so the mix can be turned down just before several
// peaks would meet above full scale, and only as far as needed. A sound without measured peaks counts at its
// level throughout.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/Audio.h"

namespace Engine {

class MixBudget {
 public:
  static constexpr double kWindow = 0.02;

  /// The peak of each window of kWindow seconds, as a fraction of full scale (over all channels).
  static std::vector<float> Peaks(std::span<const int16_t> pcm, int channels, int sampleRate);

  struct Sound {
    double started = 0.0;  ///< seconds, on the clock Demand is asked with
    double volume = 1.0;   ///< as played (0..1)
    std::shared_ptr<const std::vector<float>> peaks;  ///< null: `level` throughout
    double level = 1.0;
    bool loops = false;
    double rate = 1.0;  ///< playback speed (pitch): its peaks come this much sooner
  };

  void Add(VoiceId voice, Sound sound) { sounds_[voice] = std::move(sound); }
  void Remove(VoiceId voice) { sounds_.erase(voice); }
  void SetVolume(VoiceId voice, double volume);
  const std::map<VoiceId, Sound>& sounds() const { return sounds_; }

  /// The highest sum of the sounds' peaks, each at its volume, in the windows from `now` to `now + ahead`;
  /// `extra` counts as one more sound.
  double Demand(double now, double ahead, const Sound* extra = nullptr) const;

 private:
  std::map<VoiceId, Sound> sounds_;
};

}  // namespace Engine
