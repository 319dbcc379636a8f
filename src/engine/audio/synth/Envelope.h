#pragma once
// The ADSR shape of a voice's loudness over time (see EnvelopeParams).
#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class Envelope {
 public:
  explicit Envelope(const EnvelopeParams& params) : p_(params) {}

  /// Loudness 0..1 at `seconds` after the voice starts; 0 from length() on.
  double At(double seconds) const;
  double length() const { return p_.length(); }

 private:
  EnvelopeParams p_;
};

}  // namespace Engine::Synth
