#pragma once
// A fixture with one application (null backends) and helpers to build physics objects in its scene.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine::Testing {

class PhysicsTest : public ::testing::Test {
 public:
  static constexpr double kStep = 0.02;

  Scene& scene() { return app.scene(); }
  PhysicsWorld& world() { return scene().physics(); }

  /// Runs whole frames of one fixed step each.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) app.Tick(kStep);
  }

  Object& Place(const std::string& name, Vec2 position, Transform* parent = nullptr) {
    Object& object = scene().CreateObject(name, parent);
    object.transform().SetPosition({position.x, position.y, 0.0f});
    return object;
  }

  Object& Box(const std::string& name, Vec2 position, Vec2 size, bool trigger = false) {
    Object& object = Place(name, position);
    auto& box = object.AddComponent<BoxCollider2D>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    return object;
  }

  Object& Ball(const std::string& name, Vec2 position, float radius, bool trigger = false) {
    Object& object = Place(name, position);
    auto& circle = object.AddComponent<CircleCollider2D>();
    circle.SetRadius(radius);
    circle.SetTrigger(trigger);
    return object;
  }

  /// A dynamic body on the object, without gravity unless asked.
  Rigidbody2D& Body(Object& object, float gravityScale = 0.0f) {
    auto& body = object.AddComponent<Rigidbody2D>();
    body.SetGravityScale(gravityScale);
    return body;
  }

  static Vec2 XY(const Object& object) {
    const Vec3 p = object.transform().position();
    return {p.x, p.y};
  }

  Application app;
  Application::Scope scope{app};
};

}  // namespace Engine::Testing
