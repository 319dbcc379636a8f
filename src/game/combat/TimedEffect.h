#pragma once
// A short visual effect (muzzle flash, hits, blasts, landing dust): over its lifetime it grows and fades, then
// ends: deactivated when it is pooled (it returns to its pool), destroyed when it was made as a copy. Each use
// starts it afresh. Its fade covers everything drawn under it (shapes, glows, particles, streaks); without
// one, its parts may fade on their own (a look's EffectLife). It may carry a sound of its own that its user plays.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace Engine {
class AudioSource;
class Renderable;
}  // namespace Engine

namespace Orvane {

/// What an effect template sets.
struct TimedEffectSettings {
  /// Seconds it shows; 0 or less: until its user ends it.
  float lifetime = 0.3f;
  /// At the end: destroyed (an effect made as a copy), else deactivated (a pooled one returns to its pool).
  bool destroyWhenDone = false;
  /// Scale at the end (1 at the start), and whether it fades out.
  float grow = 1.0f;
  bool fade = true;
};

class TimedEffect : public Engine::Component, public TimedEffectSettings {
 public:
  /// Plays its own sound; none without one.
  Engine::AudioSource* aus = nullptr;

  /// Seconds since this use began.
  float age() const { return age_; }
  /// Plays the effect's own sound from its start (when "Sound" is 1).
  void PlaySound();
  /// The name of its own sound; empty without one.
  std::string sound() const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Show(float progress);

  struct Drawn {
    Engine::Renderable* renderer = nullptr;
    Engine::Color color;
  };
  std::vector<Drawn> drawn_;
  float age_ = 0.0f;
};

}  // namespace Orvane
