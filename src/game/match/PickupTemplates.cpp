#include "game/match/PickupTemplates.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "game/fx/Motion.h"
#include "game/match/PickupEffect.h"
#include "game/match/PowerUpPickup.h"
#include "game/match/WeaponPickup.h"
#include "game/session/GameApplication.h"
#include "game/session/Tags.h"

namespace Orvane::PickupTemplates {

namespace {

constexpr Engine::Color kFlash{255, 255, 230, 255};
// How far and how often an item floats up and down over its point.
constexpr Engine::Vec2 kBob{0.0f, 0.12f};
constexpr float kBobPeriod = 1.6f;

// The trigger and the item's child, which floats and carries the item's glow (the look of data/effects.json
// named `glow`), so the item reads as something to take.
template <class Pickup>
Pickup& Build(Engine::Object& root, const char* glow) {
  root.SetTag(Tags::kPickup);
  auto& area = root.AddComponent<Engine::CircleCollider2D>();
  area.SetRadius(kTouchRadius);
  area.SetTrigger(true);
  Engine::Object& item = root.scene().CreateObject("Item", &root.transform());
  auto& floating = item.AddComponent<Motion>();
  floating.bob = kBob;
  floating.bobPeriod = kBobPeriod;
  if (!root.scene().Instantiate(glow, Engine::Vec3(0.0f), Engine::Quat(1, 0, 0, 0), &item.transform())) {
    Engine::Application::CurrentLog().Warning("A pickup shows no glow: no look \"", glow, "\"");
  }
  auto& pickup = root.AddComponent<Pickup>();
  pickup.itemGraphic = &item.transform();
  return pickup;
}

}  // namespace

void Register(GameApplication& app) {
  app.templates().Register("WeaponPickup", [](Engine::Object& root) {
    Build<WeaponPickup>(root, kWeaponGlow).pickUpEffect = PickupEffect::kTemplate;
  });
  app.templates().Register("PowerUpPickup", [](Engine::Object& root) { Build<PowerUpPickup>(root, kPowerUpGlow); });
  app.templates().Register(PickupEffect::kTemplate, [](Engine::Object& root) {
    auto& flash = root.AddComponent<PickupEffect>();
    flash.color = kFlash;
    flash.sortingOrder = 12;
  });
}

}  // namespace Orvane::PickupTemplates
