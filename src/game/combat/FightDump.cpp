#include "game/combat/FightDump.h"

#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/GrenadeController.h"
#include "game/combat/GrenadeFlightSync.h"
#include "game/combat/Projectile.h"
#include "game/combat/WeaponCatalog.h"
#include "game/fx/EffectLife.h"

namespace Orvane {

namespace {
using Json = nlohmann::ordered_json;

Json Pair(Engine::Vec2 v) { return Json::array({v.x, v.y}); }
Engine::Vec2 Flat(const Engine::Vec3& v) { return {v.x, v.y}; }
}  // namespace

void FightDump::AddToDump(Json& match) const {
  Json& projectiles = match["projectiles"] = Json::array();
  for (const Projectile* projectile : scene().FindObjectsOfType<Projectile>()) {
    if (projectile->destroyNow) continue;
    const Engine::Transform& at = projectile->transform();
    projectiles.push_back({{"name", projectile->object().name()},
                           {"position", Pair(Flat(at.position()))},
                           {"velocity", Pair(Flat(at.right()) * projectile->curSpeed)},
                           {"shooter", projectile->ownerName},
                           {"weaponId", projectile->weaponId}});
  }
  Json& grenades = match["grenades"] = Json::array();
  for (const GrenadeController* grenade : scene().FindObjectsOfType<GrenadeController>()) {
    const auto* flight = grenade->object().GetComponent<GrenadeFlightSync>();
    grenades.push_back({{"position", Pair(Flat(grenade->transform().position()))},
                        {"thrower", grenade->throwerName()},
                        {"mine", flight && flight->flying()},
                        {"exploded", grenade->exploded()}});
  }
  std::map<std::string, int> showing;
  for (const EffectLife* effect : scene().FindObjectsOfType<EffectLife>()) {
    const std::string& name = effect->object().name();
    if (weapons && weapons->FindEffect(name)) ++showing[name];
  }
  Json& effects = match["effects"] = Json::object();
  for (const auto& [name, count] : showing) effects[name] = count;
}

}  // namespace Orvane
