/*
 * Registers builders that furnish an empty root object as a pickup or as the flash. Both pickups
 * go through Build, which sets up the shared parts and returns the component for the caller to
 * finish.
 */
#include "game/match/PickupTemplates.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/ShapeRenderer.h"
#include "game/match/PickupEffect.h"
#include "game/match/PowerUpPickup.h"
#include "game/match/WeaponPickup.h"
#include "game/session/GameApplication.h"
#include "game/session/Tags.h"

namespace Orvane::PickupTemplates {

namespace {

// Alpha 70 of 255 leaves the discs about 27% opaque, so the ground shows through.
constexpr Engine::Color kWeaponDisc{120, 170, 255, 70};
constexpr Engine::Color kPowerUpDisc{120, 255, 170, 70};
constexpr Engine::Color kFlash{255, 255, 230, 255};

// The trigger and the item's child (behind it a disc, so the item reads as something to take).
template <class Pickup>
Pickup& Build(Engine::Object& root, Engine::Color disc) {
  // The collider is a trigger, so it reports contact without blocking whoever walks in.
  root.SetTag(Tags::kPickup);
  auto& area = root.AddComponent<Engine::CircleCollider2D>();
  area.SetRadius(kTouchRadius);
  area.SetTrigger(true);
  // A child of the root, so the item moves with the pickup yet can be transformed by itself
  // through `itemGraphic`.
  Engine::Object& item = root.scene().CreateObject("Item", &root.transform());
  auto& backdrop = item.AddComponent<Engine::ShapeRenderer>();
  backdrop.kind = Engine::ShapeRenderer::Kind::Circle;
  backdrop.radius = 0.5f;
  backdrop.color = disc;
  backdrop.sortingOrder = 2;
  auto& pickup = root.AddComponent<Pickup>();
  pickup.itemGraphic = &item.transform();
  return pickup;
}

}  // namespace

void Register(GameApplication& app) {
  app.templates().Register("WeaponPickup", [](Engine::Object& root) {
    // Names the flash by its template constant, the same one it is registered under below, so the
    // two cannot drift apart.
    Build<WeaponPickup>(root, kWeaponDisc).pickUpEffect = PickupEffect::kTemplate;
  });
  app.templates().Register("PowerUpPickup", [](Engine::Object& root) { Build<PowerUpPickup>(root, kPowerUpDisc); });
  app.templates().Register(PickupEffect::kTemplate, [](Engine::Object& root) {
    auto& flash = root.AddComponent<PickupEffect>();
    flash.color = kFlash;
    flash.sortingOrder = 12;
  });
}

}  // namespace Orvane::PickupTemplates
