#pragma once
// The life of a short effect (a puff of dust, a flash, a blast): from the moment its object becomes active it
// grows from `scaleFrom` to `scaleTo` times its set size, fades out from `fadeFrom` of its life on, and after
// `duration` seconds deactivates itself, which gives a pooled effect back to its pool (one that is destroyed by
// whoever made it simply waits); with `hold` it stays active, faded out, so that a part of a longer effect (a
// blast's flash under its smoke) shows again whenever the whole does. Everything drawn under it fades together.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {
class Renderable;
}

namespace Orvane {

class EffectLife : public Engine::Component {
 public:
  float duration = 0.5f;
  float scaleFrom = 1.0f;
  float scaleTo = 1.0f;
  /// Share of the life (0..1) after which it fades to nothing.
  float fadeFrom = 0.0f;
  /// At the end: stay active and faded out instead of deactivating.
  bool hold = false;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  /// Seconds since it became active.
  float age() const { return age_; }

 private:
  struct Drawn {
    Engine::Renderable* renderable;
    float alpha;
  };
  void Apply();

  Engine::Vec3 setScale_{1.0f};
  float age_ = 0.0f;
  std::vector<Drawn> drawn_;
};

}  // namespace Orvane
