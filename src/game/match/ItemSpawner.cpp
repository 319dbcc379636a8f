#include "game/match/ItemSpawner.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/ItemPickup.h"
#include "game/match/WeaponPickup.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"

namespace Orvane {

namespace P = MatchProtocol;

namespace {

NetSession& Session(const Engine::Component& component) {
  return static_cast<GameApplication&>(component.app()).net();
}

// Refers into the map's own strings and lists, so it must not outlive the map or a change to those
// vectors.
struct PointView {
  Engine::Transform* point;
  const std::string& fixed;
  const std::vector<std::string>& items;
};

PointView PointOf(const GameMap& map, bool weapons, int index) {
  const auto i = static_cast<size_t>(index);
  if (weapons) {
    return {map.weaponSpawnPoints[i].point, map.weaponSpawnPoints[i].onlySpawnThisHere, map.spawnableWeapons};
  }
  return {map.powerUpSpawnPoints[i].point, map.powerUpSpawnPoints[i].onlySpawnThisHere, map.spawnablePowerUps};
}

}  // namespace

// Returns the first match, or null when no definition has that name; the pointer holds only until
// powerUps is changed.
const PowerUp* ItemSpawner::FindPowerUp(const std::string& name) const {
  for (const PowerUp& p : powerUps) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

ItemSpawner::Points ItemSpawner::Weapons() {
  return {true, nextWeaponSpawnIn, currentWeaponSpawns, weaponSpawnTime, weaponPickupTemplate};
}

ItemSpawner::Points ItemSpawner::PowerUps() {
  return {false, nextPowerUpSpawnIn, currentPowerUpSpawns, powerUpSpawnTime, powerUpPickupTemplate};
}

const GameMap* ItemSpawner::Map() const { return gm ? gm->ChosenMap() : nullptr; }

bool ItemSpawner::SizeToMap() {
  if (sized_) return true;
  if (!gm) gm = GameManager::instance();
  const GameMap* map = Map();
  if (!map) return false;
  nextWeaponSpawnIn.assign(map->weaponSpawnPoints.size(), 0.0);
  currentWeaponSpawns.assign(map->weaponSpawnPoints.size(), {});
  nextPowerUpSpawnIn.assign(map->powerUpSpawnPoints.size(), 0.0);
  currentPowerUpSpawns.assign(map->powerUpSpawnPoints.size(), {});
  sized_ = true;
  // The lists must have their size before this call, since TakePublished loops over them. Reading
  // the whole property set here makes up for the updates ignored while sized_ was false.
  TakePublished(Session(*this).client().RoomProperties());
  return true;
}

void ItemSpawner::Update() {
  if (!SizeToMap()) return;
  if (!Session(*this).client().IsMaster() || !gm->gameStarted || gm->isGameOver) return;
  for (Points points : {Weapons(), PowerUps()}) {
    for (size_t i = 0; i < points.next.size(); ++i) {
      if (points.next[i] <= Session(*this).ServerTime()) Spawn(points, static_cast<int>(i));
    }
  }
}

void ItemSpawner::SpawnWeapon(int index) { Spawn(Weapons(), index); }
void ItemSpawner::SpawnPowerUp(int index) { Spawn(PowerUps(), index); }
void ItemSpawner::MarkWhenToSpawnNextWeapon(int index) { Mark(Weapons(), index); }
void ItemSpawner::MarkWhenToSpawnNextPowerUp(int index) { Mark(PowerUps(), index); }

void ItemSpawner::Spawn(Points points, int index) {
  const GameMap* map = Map();
  if (!map || index < 0 || static_cast<size_t>(index) >= points.next.size()) return;
  // Due again an interval from now, whatever happens next.
  Mark(points, index);
  const PointView at = PointOf(*map, points.weapons, index);
  const int item = app().random().Range(0, static_cast<int>(at.items.size()));
  // The time has already moved, so with an interval of 10 a point found occupied at 100 is next
  // tried at 110, not on the next frame.
  if (Holds(points, index)) return;
  if (at.fixed.empty() && at.items.empty()) return;  // nothing to offer here
  // The order matches what ItemPickup::TakeCreationData unpacks. Point 2 without a fixed item
  // sends {item, -1, 2}; with one it sends {item, 2, 2}, and the drawn item no longer decides what
  // is offered.
  const std::vector<Engine::Value> data{int32_t{item}, int32_t{at.fixed.empty() ? -1 : index}, int32_t{index}};
  Engine::Object* pickup =
      Session(*this).Instantiate(points.pickupTemplate, at.point->position(), Engine::Quat(1, 0, 0, 0), data);
  points.current[static_cast<size_t>(index)] = pickup ? pickup->weak_from_this() : std::weak_ptr<Engine::Object>();
}

bool ItemSpawner::Holds(Points points, int index) {
  const auto i = static_cast<size_t>(index);
  // An object already marked for destruction can still be locked, so it has to be ruled out
  // separately.
  if (const auto own = points.current[i].lock(); own && !own->destroyRequested()) return true;
  // After a master switch the pickups a master that left created are this peer's to control: a point that holds
  // one is not empty, or a touch there would hand out two items.
  for (ItemPickup* pickup : scene().FindObjectsOfType<ItemPickup>()) {
    // Whatever is not a WeaponPickup counts as a power-up.
    const bool sameKind = (dynamic_cast<WeaponPickup*>(pickup) != nullptr) == points.weapons;
    const NetworkView* view = pickup->object().GetComponent<NetworkView>();
    if (sameKind && pickup->usable() && pickup->point() == index && pickup->allowPickup && view && view->IsMine() &&
        !pickup->object().destroyRequested()) {
      points.current[i] = pickup->object().weak_from_this();
      return true;
    }
  }
  return false;
}

void ItemSpawner::Mark(Points points, int index) {
  if (index < 0 || static_cast<size_t>(index) >= points.next.size()) return;
  NetSession& session = Session(*this);
  const double next = session.ServerTime() + points.interval;
  // Set on whichever peer calls this, while only the master goes on to publish it. A weapon
  // spawned at 100 with an interval of 10 makes its point due at 110; if it is taken at 104, the
  // time moves to 114.
  points.next[static_cast<size_t>(index)] = next;
  if (!session.client().IsMaster()) return;
  if (points.weapons) {
    P::WriteNextWeaponSpawn(session.client(), index, next);
  } else {
    P::WriteNextPowerUpSpawn(session.client(), index, next);
  }
}

void ItemSpawner::OnRoomPropertiesUpdate(const Net::Hashtable& changed) {
  if (sized_) TakePublished(changed);
}

void ItemSpawner::TakePublished(const Net::Hashtable& properties) {
  for (Points points : {Weapons(), PowerUps()}) {
    for (size_t i = 0; i < points.next.size(); ++i) {
      const int point = static_cast<int>(i);
      const SharedValue<double> time =
          points.weapons ? P::ReadNextWeaponSpawn(properties, point) : P::ReadNextPowerUpSpawn(properties, point);
      // A result that is neither refused nor set leaves the point's time as it was, so an update
      // that carries one point's time does not reset the others.
      if (time.refused()) {
        Engine::Application::CurrentLog().Warning("Ignored a spawn time: ", time.reason(), ".");
      } else if (time) {
        points.next[i] = *time;
      }
    }
  }
}

void ItemSpawner::AddToDump(nlohmann::ordered_json& match) const {
  using Json = nlohmann::ordered_json;
  Json& pickups = match["pickups"] = Json::array();
  for (const ItemPickup* pickup : scene().FindObjectsOfType<ItemPickup>()) {
    const Engine::Vec3 at = pickup->transform().position();
    const NetworkView* view = pickup->object().GetComponent<NetworkView>();
    pickups.push_back({{"kind", pickup->kind()},
                       {"item", pickup->itemHandled},
                       {"point", pickup->point()},
                       {"fixed", pickup->fixedPoint() != -1},
                       {"position", Json::array({at.x, at.y})},
                       {"available", pickup->allowPickup},
                       {"viewId", view ? view->viewId : 0}});
  }
  const double now = static_cast<GameApplication&>(app()).net().ServerTime();
  const auto dueIn = [now](const std::vector<double>& times) {
    Json out = Json::array();
    // Times are given relative to now: a point due at 110 shows 6 when the clock reads 104, and a
    // negative number means it is overdue.
    for (const double t : times) out.push_back(t - now);
    return out;
  };
  match["itemSchedule"] = {{"weaponsDueIn", dueIn(nextWeaponSpawnIn)}, {"powerUpsDueIn", dueIn(nextPowerUpSpawnIn)}};
}

bool ItemSpawner::ReadSettings(const JsonData::Json& section, ItemSpawner& spawner, std::string& error) {
  using JsonData::ReadOptional;
  if (!section.is_object()) {
    error = "\"itemSpawner\" is not an object";
    return false;
  }
  const std::string context = "itemSpawner";
  if (!ReadOptional(section, "weaponSpawnTime", spawner.weaponSpawnTime, error, context) ||
      !ReadOptional(section, "weaponPickupTemplate", spawner.weaponPickupTemplate, error, context) ||
      !ReadOptional(section, "powerUpSpawnTime", spawner.powerUpSpawnTime, error, context) ||
      !ReadOptional(section, "powerUpPickupTemplate", spawner.powerUpPickupTemplate, error, context)) {
    return false;
  }
  // The negated comparison refuses NaN as well as zero and negative values. With an interval of 0,
  // Mark would leave a point due at once, and Update would call Spawn for it every frame.
  if (!(spawner.weaponSpawnTime > 0.0f) || !(spawner.powerUpSpawnTime > 0.0f)) {
    error = "itemSpawner: the spawn times must be positive";
    return false;
  }
  return true;
}

}  // namespace Orvane
