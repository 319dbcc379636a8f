#pragma once
// A component that writes down every trigger and collision report it gets, and can act on them.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"

namespace Engine::Testing {

class ContactRecorder : public Component {
 public:
  /// "enter Name", "stay Name", "exit Name" or "collide Name", with the other side's object name.
  std::vector<std::string> events;
  std::vector<Collision2D> collisions;
  std::function<void(Collider2D&)> onEnter, onStay, onExit;
  std::function<void(const Collision2D&)> onCollide;

  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : events) n += e == event ? 1 : 0;
    return n;
  }

  void OnTriggerEnter2D(Collider2D& other) override {
    events.push_back("enter " + other.object().name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay2D(Collider2D& other) override {
    events.push_back("stay " + other.object().name());
    if (onStay) onStay(other);
  }
  void OnTriggerExit2D(Collider2D& other) override {
    events.push_back("exit " + other.object().name());
    if (onExit) onExit(other);
  }
  void OnCollisionEnter2D(const Collision2D& collision) override {
    events.push_back("collide " + collision.collider->object().name());
    collisions.push_back(collision);
    if (onCollide) onCollide(collision);
  }
};

}  // namespace Engine::Testing
