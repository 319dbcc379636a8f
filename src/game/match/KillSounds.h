#pragma once
// What a line of the kill feed sounds like to the local participant: its own death (suicide or not) plays the
// death sound, a kill of its own the kill sound, higher for each kill of a streak; others' kills are silent.
#include <string>

namespace Orvane {

class GameAudio;

struct KillSounds {
  std::string killSFX = "kill";
  std::string dieSFX = "die";
  /// Pitch growth of the kill sound over a streak.
  float multikillSfxPitchFactor = 0.15f;

  /// The kill sound's pitch after `multikill` kills in a streak, the count capped at the `messages` of the
  /// multikill table: 1 + min(c, n)² × factor / 10 from two kills on, 1 below.
  float KillPitch(int multikill, int messages) const;
  /// Plays the sound of "`killer` killed `dying`" as `me` hears it (only while "Sound" is 1).
  void Play(GameAudio& audio, const std::string& me, const std::string& dying, const std::string& killer,
            int multikill, int messages) const;
};

}  // namespace Orvane
