#include "engine/physics/PhysicsWorld.h"

namespace Engine {

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step(float) { (void)scene_; }

}  // namespace Engine
