#pragma once
// The master's item spawner: every weapon and power-up point of the shown map spawns a pickup when its time on
// the shared clock comes, then is due again an interval later; a point holds at most one pickup, and one taken
// is replaced an interval after it was taken. The schedule is published per point as room properties, so every
// peer mirrors it and a new master carries it on.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/match/MatchDumpSource.h"
#include "game/match/PowerUp.h"
#include "game/session/JsonData.h"
#include "game/session/RoomCallbacks.h"

namespace Engine {
class Object;
}

namespace Orvane {

class GameManager;
class GameMap;
class ItemPickup;

class ItemSpawner : public Engine::Component, public RoomCallbacks, public MatchDumpSource {
 public:
  // --- Settings (the match file's "itemSpawner" section) ---------------------------------------------------
  /// Seconds from a weapon point's last spawn or pickup to its next spawn.
  float weaponSpawnTime = 10.0f;
  std::string weaponPickupTemplate = "WeaponPickup";
  /// Seconds from a power-up point's last spawn or pickup to its next spawn.
  float powerUpSpawnTime = 6.0f;
  std::string powerUpPickupTemplate = "PowerUpPickup";
  GameManager* gm = nullptr;
  /// The power-up definitions the maps' names refer to.
  std::vector<PowerUp> powerUps;

  // --- State ------------------------------------------------------------------------------------------------
  /// Per point: the service time at which it spawns next (0 at first: every point spawns as the match runs).
  std::vector<double> nextWeaponSpawnIn;
  std::vector<double> nextPowerUpSpawnIn;
  /// Per point: the pickup this peer created there, while it exists.
  std::vector<std::weak_ptr<Engine::Object>> currentWeaponSpawns;
  std::vector<std::weak_ptr<Engine::Object>> currentPowerUpSpawns;

  const PowerUp* FindPowerUp(const std::string& name) const;

  void Update() override;
  void SpawnWeapon(int index);
  void SpawnPowerUp(int index);
  /// Sets a point's next spawn time an interval from now; the master also publishes it.
  void MarkWhenToSpawnNextWeapon(int index);
  void MarkWhenToSpawnNextPowerUp(int index);
  void WeaponPickedUp(int index) { MarkWhenToSpawnNextWeapon(index); }
  void PowerUpPickedUp(int index) { MarkWhenToSpawnNextPowerUp(index); }

  /// Copies the published times of this map's points.
  void OnRoomPropertiesUpdate(const Net::Hashtable& changed) override;
  /// The pickups in the scene and when each point is due, under "pickups" and "itemSchedule".
  void AddToDump(nlohmann::ordered_json& match) const override;

  /// Applies an "itemSpawner" section of the match file; false with `error` naming the field.
  static bool ReadSettings(const JsonData::Json& section, ItemSpawner& spawner, std::string& error);

 private:
  /// The two kinds of points, handled alike.
  struct Points {
    bool weapons;
    std::vector<double>& next;
    std::vector<std::weak_ptr<Engine::Object>>& current;
    float interval;
    const std::string& pickupTemplate;
  };
  Points Weapons();
  Points PowerUps();
  const GameMap* Map() const;
  /// Sizes the schedule to the shown map's points once it is known, taking the times already published.
  bool SizeToMap();
  void Spawn(Points points, int index);
  void Mark(Points points, int index);
  /// A pickup of that kind at that point that this peer controls: its own, or one a master that left made.
  bool Holds(Points points, int index);
  void TakePublished(const Net::Hashtable& properties);

  bool sized_ = false;
};

}  // namespace Orvane
