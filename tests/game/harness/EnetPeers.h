#pragma once
// Game applications that reach a room service over ENet (UDP on 127.0.0.1), each on the real clock, stepped
// together with a fixed frame time and a short sleep per frame. Every wait is bounded by a frame count and by
// one real-time budget shared by all waits.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/session/GameApplication.h"

namespace Orvane::Testing {

class EnetPeers {
 public:
  using PeerSetup = std::function<void(GameApplication&)>;

  EnetPeers(uint16_t port, std::chrono::milliseconds budget, double frameTime = 1.0 / 60.0,
            std::chrono::milliseconds sleepPerFrame = std::chrono::milliseconds(2));
  ~EnetPeers();

  /// Adds a peer; `setup` registers its scenes and templates before it runs its first frame.
  GameApplication& AddPeer(const PeerSetup& setup = {});
  std::vector<GameApplication*> peers() const;

  /// One frame on every peer, then the sleep.
  void Step(int frames = 1);
  /// Steps until `done` holds (checked before each frame), `maxFrames` frames ran or the budget is spent.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);
  bool OutOfTime() const { return std::chrono::steady_clock::now() >= deadline_; }

 private:
  uint16_t port_;
  std::chrono::steady_clock::time_point deadline_;
  double frameTime_;
  std::chrono::milliseconds sleepPerFrame_;
  std::vector<std::unique_ptr<GameApplication>> peers_;
};

}  // namespace Orvane::Testing
