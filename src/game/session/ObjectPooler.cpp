/*
 * Hands out scene objects from named pools. Awake fills the pools with inactive copies, Spawn
 * activates the first living copy that is switched off, and deactivating a copy makes it available
 * again. A pool with none free grows by one copy, which stays in it for later use.
 */
#include "game/session/ObjectPooler.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

void ObjectPooler::Awake() {
  for (Pool& pool : pools) {
    for (int i = 0; i < pool.startingQuantity; ++i) {
      Engine::Object* instance =
          scene().Instantiate(pool.objectTemplate, Engine::Vec3(0.0f), Engine::Quat(1, 0, 0, 0), pool.startingParent);
      if (!instance) break;  // unknown template: already logged, and every further copy would fail alike
      instance->SetActive(false);
      pool.pooledObjects.push_back(instance->weak_from_this());
    }
  }
}

Pool* ObjectPooler::FindPool(const std::string& poolName) {
  for (Pool& pool : pools) {
    if (pool.poolName == poolName) return &pool;
  }
  return nullptr;
}

Engine::Object* ObjectPooler::Spawn(const std::string& poolName, const Engine::Vec3& position,
                                    const Engine::Quat& rotation, Engine::Transform* parentTransform) {
  Pool* pool = FindPool(poolName);
  if (!pool) {
    Engine::Application::CurrentLog().Error("There's no pool named \"", poolName,
                                 "\"! Check the spelling or add a new pool with that name.");
    return nullptr;
  }
  for (const auto& weak : pool->pooledObjects) {
    auto instance = weak.lock();
    // Expired or destroyed entries are passed over but stay in the list. The object's own flag
    // decides, so a copy hidden only by an inactive parent still counts as in use.
    if (!instance || !instance->alive() || instance->activeSelf()) continue;
    // Activate first: the instance's enable handlers see where it was when it was given back.
    instance->SetActive(true);
    instance->transform().SetLocalPosition(position);
    instance->transform().SetLocalRotation(rotation);
    if (parentTransform) instance->transform().SetParent(parentTransform, false);
    return instance.get();
  }
  // With two copies both active, a third Spawn lands here and the pool holds three from then on.
  Engine::Object* grown = scene().Instantiate(pool->objectTemplate, position, rotation);
  if (grown) pool->pooledObjects.push_back(grown->weak_from_this());
  return grown;
}
