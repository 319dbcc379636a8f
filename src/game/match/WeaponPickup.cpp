#include "game/match/WeaponPickup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderable.h"
#include "engine/render/ShapeRenderer.h"
#include "game/combat/Weapon.h"
#include "game/match/GameMap.h"
#include "game/match/ItemSpawner.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {

namespace {

constexpr Engine::Color kStandInGunColor{200, 206, 220, 255};
// How long and at what angle (degrees) a gun is shown over its point.
constexpr float kShownLength = 1.15f;
constexpr float kShownTilt = 20.0f;

// Barrel and grip of a gun, for a weapon whose template draws nothing here.
void AddStandInGun(Engine::Scene& scene, Engine::Transform& graphic) {
  // Each pair is a centre and a size in the graphic's space, the barrel first and then the grip.
  for (const auto& [centre, size] : {std::pair{Engine::Vec2(0.05f, 0.06f), Engine::Vec2(0.7f, 0.16f)},
                                     std::pair{Engine::Vec2(-0.16f, -0.1f), Engine::Vec2(0.14f, 0.26f)}}) {
    Engine::Object& part = scene.CreateObject("StandInGun", &graphic);
    part.transform().SetLocalPosition({centre, 0.0f});
    auto& shape = part.AddComponent<Engine::ShapeRenderer>();
    shape.size = size;
    shape.color = kStandInGunColor;
    shape.sortingOrder = 3;
  }
}

}  // namespace

const std::vector<std::string>& WeaponPickup::Items(const GameMap& map) const { return map.spawnableWeapons; }

std::string WeaponPickup::FixedItem(const GameMap& map, int point) const {
  if (point < 0 || static_cast<size_t>(point) >= map.weaponSpawnPoints.size()) return {};
  return map.weaponSpawnPoints[static_cast<size_t>(point)].onlySpawnThisHere;
}

int WeaponPickup::PointCount(const GameMap& map) const { return static_cast<int>(map.weaponSpawnPoints.size()); }

const char* WeaponPickup::GiveCall() const { return MatchProtocol::kGrabWeapon; }

void WeaponPickup::ShowItem(Engine::Transform& graphic) {
  Engine::Object* look = app().templates().Has(itemHandled)
                             ? scene().Instantiate(itemHandled, graphic.position(), graphic.rotation(), &graphic)
                             : nullptr;
  if (!look) {
    AddStandInGun(scene(), graphic);
    return;
  }
  // Only the weapon's drawing: nothing of it may fire, collide or be counted as held.
  for (Engine::Component* component : look->GetComponentsInChildren<Engine::Component>(true)) {
    if (!dynamic_cast<Engine::Renderable*>(component)) component->SetEnabled(false);
  }
  // A gun reaches from its holder's shoulder to its muzzle: shown tilted up, centred on the point and shrunk to
  // fit the glow.
  const Weapon* weapon = look->GetComponent<Weapon>();
  const float length = weapon && weapon->shootPoint ? weapon->shootPoint->localPosition().x : 0.0f;
  if (!(length > 0.0f)) return;
  const float scale = std::min(1.0f, kShownLength / length);
  const float tilt = kShownTilt * Engine::Mathf::Deg2Rad;
  const float half = 0.5f * length * scale;
  look->transform().SetLocalPosition({-half * std::cos(tilt), -half * std::sin(tilt), 0.0f});
  look->transform().SetLocalRotation(Engine::Mathf::FromEulerZ(kShownTilt));
  look->transform().SetLocalScale({scale, scale, 1.0f});
}

void WeaponPickup::PointEmptied(ItemSpawner& spawner, int point) { spawner.WeaponPickedUp(point); }

}  // namespace Orvane
