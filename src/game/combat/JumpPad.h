#pragma once
// A pad of the map that launches a combatant upwards once per visit: the peer that controls the combatant
// gives it the pad's vertical speed and tells every peer ("Jumped"), which plays the launch sound. The pad is a
// scene object with a networked view of its own, the same view id on every peer.
#include <string>

#include "engine/core/Component.h"

namespace Engine {
class AudioSource;
}

namespace Orvane {

class JumpPad : public Engine::Component {
 public:
  /// Scene view ids of the pads: kFirstViewId + map index * kViewIdsPerMap + pad index.
  static constexpr int kFirstViewId = 1000;
  static constexpr int kViewIdsPerMap = 100;

  /// The vertical speed given, world units per second.
  float force = 0.0f;
  /// Sound file of the launch.
  std::string launch;
  Engine::AudioSource* aus = nullptr;

  void Awake() override;
  void OnTriggerStay2D(Engine::Collider2D& other) override;
  void OnTriggerExit2D(Engine::Collider2D& other) override;

  /// Remote call "Jumped", on every peer: the launch sound.
  void Jumped();
};

}  // namespace Orvane
