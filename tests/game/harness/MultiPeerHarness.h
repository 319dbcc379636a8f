#pragma once
// Many peers in one process: an in-process room server on the loopback network and one game application per
// peer, stepped frame by frame with a fixed frame time on a shared simulated clock. Everything is seeded.
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "game/harness/ScriptedPeer.h"
#include "game/session/GameApplication.h"
#include "net/transport/LoopbackNetwork.h"

namespace Orvane::Testing {

class MultiPeerHarness {
 public:
  using PeerSetup = std::function<void(GameApplication&)>;

  explicit MultiPeerHarness(Net::LoopbackSettings settings = {}, double frameTime = 1.0 / 60.0,
                            Net::ServerConfig server = {});
  ~MultiPeerHarness();

  /// Adds a peer; `setup` registers its scenes and templates before it runs its first frame.
  GameApplication& AddPeer(const PeerSetup& setup = {});
  GameApplication& peer(size_t index) { return *peers_.at(index); }
  size_t peerCount() const { return peers_.size(); }
  void RemovePeer(size_t index);
  /// Adds a scripted client (not the game) on the same network, serviced after the peers every frame.
  ScriptedPeer& AddScriptedPeer(const std::string& name);
  Net::LoopbackNetwork& network() { return network_; }
  double frameTime() const { return frameTime_; }

  /// One frame: the network moves one frame time on, then every peer runs a frame of that length.
  void Step(int frames = 1);
  /// Steps until `done` holds (checked before each frame) or `maxFrames` frames ran; returns whether it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);

  /// The link a peer opened last (each connection attempt opens one); 0 before its first.
  Net::ConnectionId LinkOf(size_t peer) const;
  /// The peer that opened `link`; nullopt for a scripted peer's or an unknown link.
  std::optional<size_t> PeerOfLink(Net::ConnectionId link) const;

 private:
  Net::TransportFactory LinkFactory(std::optional<size_t> owner);

  double frameTime_;
  Net::LoopbackNetwork network_;
  std::map<Net::ConnectionId, std::optional<size_t>> linkOwners_;
  std::vector<std::unique_ptr<GameApplication>> peers_;
  std::vector<std::unique_ptr<ScriptedPeer>> scripted_;
};

}  // namespace Orvane::Testing
