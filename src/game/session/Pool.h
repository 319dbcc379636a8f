#pragma once
// One named pool of an ObjectPooler: the copies it made of its template, in creation order.
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Object;
class Transform;
}  // namespace Engine

struct Pool {
  std::string poolName;
  /// Every instance this pool created, active or not. Weak, so a wrongly destroyed instance is skipped, not reused.
  std::vector<std::weak_ptr<Engine::Object>> pooledObjects;
  /// Name of the object template the pool copies.
  std::string objectTemplate;
  Engine::Transform* startingParent = nullptr;
  int startingQuantity = 10;
};
