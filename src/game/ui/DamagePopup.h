#pragma once
// The floating damage number, taken from the pool "DamagePopup" where a combatant is hit: it shows the damage,
// jumps a random small way, rises and fades, then deactivates itself so the pool reuses it.
#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "engine/render/Color.h"
#include "game/combat/DamageNumber.h"

namespace Engine {
class TextRenderer;
}

namespace Orvane {

/// What a damage popup template sets.
struct DamagePopupSettings {
  /// Largest random displacement on x and on y.
  Engine::Vec2 randomPos{0.0f};
  /// Seconds the number shows, rising `rise` units over them.
  float seconds = 0.8f;
  float rise = 1.0f;
};

class DamagePopup : public Engine::Component, public DamageNumber, public DamagePopupSettings {
 public:
  Engine::TextRenderer* damageText = nullptr;

  void Set(int damage) override;
  /// Ends the popup: back to the pool.
  void Disable();

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  Engine::Color color_;
  float age_ = 0.0f;
};

}  // namespace Orvane
