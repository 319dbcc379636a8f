#pragma once
// How a short effect lives. The fight's effects (a muzzle flash, a hit, a blast; data/weapons.json) and every
// look with a "life" (the landing dust, the health kit's burst, a part of a blast) are this one component, so
// there is one set of rules for growing, fading and ending. From the moment its object becomes active it grows
// from `scaleFrom` to `scaleTo` times its set size (easing out, or steadily) keeping the sign its user gives its
// horizontal scale (the way the effect faces), and fades everything drawn under it (shapes, glows, particles,
// streaks) from `fadeFrom` of its life on. When its `duration` is over it deactivates, which gives a pooled effect
// back to its pool (a copy its maker destroys later simply waits); or it is destroyed, for a copy nobody else
// removes; or it holds on, faded out, so that a part of a longer effect (a blast's flash under its smoke) shows
// again whenever the whole does. Each activation starts it afresh. It may carry a sound of its own, which its
// user plays where the effect happens.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {
class AudioSource;
class Renderable;
}  // namespace Engine

namespace Orvane {

/// What an effect's content sets.
struct EffectLifeSettings {
  enum class End { Deactivate, Destroy, Hold };

  /// Seconds it lives; 0 or less: until its user ends it, showing as at its start.
  float duration = 0.5f;
  /// Times its set size at the start and at the end.
  float scaleFrom = 1.0f;
  float scaleTo = 1.0f;
  /// Growth fast at first and settling, as a puff or a blast spreads; else steady.
  bool easeOut = true;
  /// Whether it fades what is drawn under it; without, the parts under it may fade by lives of their own.
  bool fade = true;
  /// Share of the life (0..1) after which it fades to nothing.
  float fadeFrom = 0.0f;
  /// What it does when its duration is over.
  End end = End::Deactivate;
};

class EffectLife : public Engine::Component, public EffectLifeSettings {
 public:
  /// Plays its own sound; none without one.
  Engine::AudioSource* aus = nullptr;

  /// Plays the effect's own sound from its start (when "Sound" is 1).
  void PlaySound();
  /// The name of its own sound; empty without one.
  std::string sound() const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  struct Drawn {
    Engine::Renderable* renderable;
    uint8_t alpha;
  };
  void Apply();

  Engine::Vec3 setScale_{1.0f};
  float age_ = 0.0f;
  std::vector<Drawn> drawn_;
};

}  // namespace Orvane
