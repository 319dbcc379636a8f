#pragma once
// The 2D physics of one scene.
namespace Engine {

class Scene;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Advances the world by one fixed step and dispatches the contact reports of that step.
  void Step(float dt);

 private:
  Scene& scene_;
};

}  // namespace Engine
