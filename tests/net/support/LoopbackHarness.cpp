/*
 * Runs one server and its clients in lockstep on simulated time. Each frame advances the network
 * by kFrame first and then services the clients in the order they were added. Connect, Creator and
 * Joiner drive that same loop until the wanted state is reached and throw if it is not, so a
 * returned Peer is ready to use.
 */
#include "net/support/LoopbackHarness.h"

#include <stdexcept>

namespace NetTest {

using namespace Net;

LoopbackHarness::LoopbackHarness(LoopbackSettings settings, ServerConfig config)
    : network_(settings, config, serverLog_) {}

// Clients use the network's factory and clock, so they go while network_ still exists.
LoopbackHarness::~LoopbackHarness() { peers_.clear(); }

Peer& LoopbackHarness::Connect(const std::string& name, const std::string& version, bool joinLobby) {
  // A deque keeps earlier Peer references valid as more are added, which tests depend on.
  Peer& peer = peers_.emplace_back();
  peer.client = std::make_unique<RoomClient>(network_.ClientFactory(), network_.Clock());
  peer.client->SetListener(&peer.events);
  peer.client->SetLocalName(name);
  peer.client->Connect(version);
  if (!RunUntil([&] { return peer.client->IsConnected(); })) throw std::runtime_error(name + " did not connect");
  if (joinLobby) {
    peer.client->JoinLobby();
    if (!RunUntil([&] { return peer.events.Saw("joinedLobby"); })) throw std::runtime_error(name + " no lobby");
  }
  return peer;
}

Peer& LoopbackHarness::Creator(const std::string& name, const std::string& room, const RoomOptions& options) {
  Peer& peer = Connect(name);
  peer.client->CreateRoom(room, options);
  if (!RunUntil([&] { return peer.client->InRoom(); })) throw std::runtime_error(name + " could not create " + room);
  return peer;
}

Peer& LoopbackHarness::Joiner(const std::string& name, const std::string& room) {
  Peer& peer = Connect(name);
  peer.client->JoinRoom(room);
  if (!RunUntil([&] { return peer.client->InRoom(); })) throw std::runtime_error(name + " could not join " + room);
  return peer;
}

void LoopbackHarness::Frame() {
  network_.Advance(kFrame);
  for (Peer& peer : peers_) peer.client->Service();
}

void LoopbackHarness::Run(double seconds) {
  // Adding 0.5 rounds to the nearest frame, so 0.2 s gives 20 even if the division lands just
  // below.
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) Frame();
}

bool LoopbackHarness::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  const int maxFrames = static_cast<int>(maxSeconds / kFrame + 0.5);
  // done() is checked before each frame, so a condition that already holds costs none; 5 s allows
  // 500 frames.
  for (int i = 0; i < maxFrames && !done(); ++i) Frame();
  return done();
}

bool LoopbackHarness::ServerLogged(const std::string& fragment) const { return serverCapture_.Contains(fragment); }

}  // namespace NetTest
