#pragma once
// Named pools of ready-made copies: projectiles and effects are switched on and off instead of created.
// Users give an instance back by deactivating it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "game/session/Pool.h"

class ObjectPooler : public Engine::Component {
 public:
  std::vector<Pool> pools;

  /// Pre-fills every pool, in array order.
  void Awake() override;
  /// A free instance of the first pool with that exact name, activated and then placed relative to its current
  /// parent (and moved under `parentTransform` keeping those local values); a new one at the world placement when
  /// the pool is exhausted. Logs an error and returns nullptr when no pool has that name.
  Engine::Object* Spawn(const std::string& poolName, const Engine::Vec3& position, const Engine::Quat& rotation,
                        Engine::Transform* parentTransform = nullptr);

 private:
  Pool* FindPool(const std::string& poolName);
};
