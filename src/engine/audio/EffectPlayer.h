#pragma once
// Where audio sources send their clips when the application plays its sounds by name (made, mixed and switched
// by its own rules) instead of from files.
#include <optional>
#include <string>

#include "engine/math/Mathf.h"

namespace Engine {

class EffectPlayer {
 public:
  using LoopId = int;

  virtual ~EffectPlayer() = default;
  /// Plays the effect `name` once at `volume` (0..1) and `pitch`; `at` is where in the world it sounds (none:
  /// alike everywhere). False when nothing started.
  virtual bool PlayEffect(const std::string& name, float volume, float pitch, std::optional<Vec2> at) = 0;
  /// A looping effect until stopped; 0 when `name` names none.
  virtual LoopId StartLoop(const std::string& name, float volume) = 0;
  virtual void SetLoopVolume(LoopId loop, float volume) = 0;
  virtual void StopLoop(LoopId loop) = 0;
  virtual bool loopPlaying(LoopId loop) const = 0;
};

}  // namespace Engine
