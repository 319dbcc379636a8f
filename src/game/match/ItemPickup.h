#pragma once
// What weapon and power-up pickups share: a networked object the master creates at a spawn point, with the
// creation data (item index into the shown map's list, the point's index when the point has a fixed item or
// -1, the point's index). It shows its item while it can be taken; a combatant that touches it hides it on
// the peer that saw the touch, and on the master also gets the item (through the service), tells every peer
// that the point was emptied ("Picked") and removes it from the room.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Value.h"

namespace Orvane {

class GameManager;
class GameMap;
class ItemSpawner;

class ItemPickup : public Engine::Component {
 public:
  /// Shows the item; visible exactly while the pickup can be taken.
  Engine::Transform* itemGraphic = nullptr;
  /// The match manager, found at set-up.
  GameManager* gm = nullptr;
  /// The name of the item offered.
  std::string itemHandled;
  /// Whether the pickup can still be taken. True when created, unless its creation data is unusable.
  bool allowPickup = true;
  /// The creation data.
  std::vector<Engine::Value> data;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter2D(Engine::Collider2D& other) override;
  /// Remote call "Picked" from the master: its point is empty from now on.
  void Picked();
  void Allow() { allowPickup = true; }

  /// The checked creation values.
  int itemIndex() const { return itemIndex_; }
  int fixedPoint() const { return fixedPoint_; }
  int point() const { return point_; }
  /// Whether the creation data named an item of the shown map and came from the master.
  bool usable() const { return usable_; }
  /// "weapon" or "powerUp".
  virtual const char* kind() const = 0;

 protected:
  /// The shown map's list that item indices point into, and the fixed item of a point (empty: none).
  virtual const std::vector<std::string>& Items(const GameMap& map) const = 0;
  virtual std::string FixedItem(const GameMap& map, int point) const = 0;
  virtual int PointCount(const GameMap& map) const = 0;
  /// The combatant's call that hands the item over.
  virtual const char* GiveCall() const = 0;
  /// Template of the effect created where the item is taken; empty for none.
  virtual std::string PickUpEffect() const = 0;
  /// Builds the item's look under `graphic`.
  virtual void ShowItem(Engine::Transform& graphic) = 0;
  /// Tells the spawner that the point is empty.
  virtual void PointEmptied(ItemSpawner& spawner, int point) = 0;

 private:
  /// Checks the creation data against the shown map and the creator; logs a refusal as its sender's fault.
  bool TakeCreationData();

  int itemIndex_ = -1;
  int fixedPoint_ = -1;
  int point_ = -1;
  bool usable_ = false;
};

}  // namespace Orvane
