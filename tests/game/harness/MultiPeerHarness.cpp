/*
 * Runs a room server, game peers and scripted clients in lockstep on one simulated clock.
 * Transports come from factories that note who opened each link, which lets a test go from a peer
 * to its link and back. A frame moves the network first, then ticks the game peers in index order,
 * then services the scripted ones.
 */
#include "game/harness/MultiPeerHarness.h"

#include "net/transport/LoopbackClientTransport.h"

namespace Orvane::Testing {

MultiPeerHarness::MultiPeerHarness(Net::LoopbackSettings settings, double frameTime, Net::ServerConfig server)
    : frameTime_(frameTime), network_(settings, server) {}

MultiPeerHarness::~MultiPeerHarness() {
  // The peers' transport factories use network_ and linkOwners_ through the harness, so peers go
  // while both still exist. Clearing here also destroys game peers before scripted ones, the
  // reverse of what member order would give.
  peers_.clear();
  scripted_.clear();
}

GameApplication& MultiPeerHarness::AddPeer(const PeerSetup& setup) {
  Engine::ApplicationOptions options;
  // The first peer gets seed 1000, the second 1001, so adding peers in the same order repeats
  // their seeds.
  options.seed = 1000 + peers_.size();
  NetSessionOptions net;
  // Taken before the push_back, so the size is the index the new peer is about to get.
  net.transport = LinkFactory(peers_.size());
  net.clock = &network_.Clock();
  peers_.push_back(std::make_unique<GameApplication>(std::move(options), std::move(net)));
  GameApplication& app = *peers_.back();
  app.log().SetPrefix("[peer " + std::to_string(peers_.size() - 1) + "] ");
  app.log().SetConsoleLevel(Base::LogLevel::Warning);
  if (setup) {
    Engine::Application::Scope scope(app);
    setup(app);
  }
  return app;
}

void MultiPeerHarness::RemovePeer(size_t index) {
  // Later peers move down one index, while references to them stay valid because the vector holds
  // pointers.
  peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(index));
}

ScriptedPeer& MultiPeerHarness::AddScriptedPeer(const std::string& name) {
  scripted_.push_back(std::make_unique<ScriptedPeer>(LinkFactory(std::nullopt), network_.Clock(), name));
  return *scripted_.back();
}

Net::TransportFactory MultiPeerHarness::LinkFactory(std::optional<size_t> owner) {
  return [this, owner]() -> std::unique_ptr<Net::Transport> {
    auto transport = std::make_unique<Net::LoopbackClientTransport>(network_);
    // The link number is known once the transport is built, so the owner is noted here. Entries
    // are not erased when a transport goes.
    linkOwners_[transport->link()] = owner;
    return transport;
  };
}

Net::ConnectionId MultiPeerHarness::LinkOf(size_t peer) const {
  // The map runs in ascending link order, so the highest link wins: with links 1 and 3 the answer
  // is 3. A scripted link's empty owner equals no index.
  Net::ConnectionId last = 0;
  for (const auto& [link, owner] : linkOwners_) {
    if (owner == peer) last = link;
  }
  return last;
}

std::optional<size_t> MultiPeerHarness::PeerOfLink(Net::ConnectionId link) const {
  auto it = linkOwners_.find(link);
  return it == linkOwners_.end() ? std::nullopt : it->second;
}

void MultiPeerHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    network_.Advance(frameTime_);
    for (auto& peer : peers_) peer->Tick(frameTime_);
    for (auto& scripted : scripted_) scripted->client().Service();
  }
}

bool MultiPeerHarness::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  // Catches a condition met by the last frame; with maxFrames 0 the condition is still checked
  // once.
  return done();
}

}  // namespace Orvane::Testing
