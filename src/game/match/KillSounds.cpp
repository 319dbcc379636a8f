/*
 * Chooses at most one sound for a line of the kill feed, testing the local death before the local
 * kill.
 */
#include "game/match/KillSounds.h"

#include <algorithm>

#include "game/session/GameAudio.h"

namespace Orvane {

float KillSounds::KillPitch(int multikill, int messages) const {
  if (multikill < 2) return 1.0f;
  // With 5 messages and a factor of 0.15, three kills give 1 + 9 × 0.15 / 10 = 1.135; seven count
  // as five and give 1.375.
  const float streak = static_cast<float>(std::min(multikill, messages));
  return 1.0f + streak * streak * multikillSfxPitchFactor / 10.0f;
}

void KillSounds::Play(GameAudio& audio, const std::string& me, const std::string& dying, const std::string& killer,
                      int multikill, int messages) const {
  if (dying == me) {
    audio.Play(dieSFX);
  } else if (killer == me) {
    audio.Play(killSFX, 1.0f, KillPitch(multikill, messages));
  }
}

}  // namespace Orvane
