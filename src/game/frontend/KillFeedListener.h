#pragma once
// Hears the kill announcements ("SomeoneDied") on the match manager's networked object beside the manager
// itself, for whoever reports the match outside the scene (the client's account of it on stdout).
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace Orvane {

class KillFeedListener : public Engine::Component {
 public:
  using Heard = std::function<void(const std::string& dying, const std::string& killer)>;

  explicit KillFeedListener(Heard heard) : heard_(std::move(heard)) {}
  void Awake() override;
  /// Handler of "SomeoneDied", as the manager's own.
  void SomeoneDied(std::string dying, std::string killer);

 private:
  Heard heard_;
};

}  // namespace Orvane
