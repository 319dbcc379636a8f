/*
 * Drives several game applications in lockstep from one thread while their network traffic runs in
 * real time. Each wait ends by its frame count or by the deadline, which starts to run at
 * construction, so slow setup uses up the same budget.
 */
#include "game/harness/EnetPeers.h"

#include <thread>

#include "net/transport/EnetClientTransport.h"

namespace Orvane::Testing {

EnetPeers::EnetPeers(uint16_t port, std::chrono::milliseconds budget, double frameTime,
                     std::chrono::milliseconds sleepPerFrame)
    : port_(port),
      deadline_(std::chrono::steady_clock::now() + budget),
      frameTime_(frameTime),
      sleepPerFrame_(sleepPerFrame) {}

EnetPeers::~EnetPeers() { peers_.clear(); }

GameApplication& EnetPeers::AddPeer(const PeerSetup& setup) {
  Engine::ApplicationOptions options;
  // Taken before the peer is added: the first gets 2000, the second 2001.
  options.seed = 2000 + peers_.size();
  NetSessionOptions net;
  net.transport = Net::EnetClientTransport::Factory("127.0.0.1", port_);
  peers_.push_back(std::make_unique<GameApplication>(std::move(options), std::move(net)));
  // The reference stays valid when more peers are added, because the vector holds pointers.
  GameApplication& app = *peers_.back();
  app.log().SetPrefix("[enet peer " + std::to_string(peers_.size() - 1) + "] ");
  app.log().SetConsoleLevel(Base::LogLevel::Warning);
  if (setup) {
    Engine::Application::Scope scope(app);
    setup(app);
  }
  return app;
}

std::vector<GameApplication*> EnetPeers::peers() const {
  std::vector<GameApplication*> all;
  for (const auto& peer : peers_) all.push_back(peer.get());
  return all;
}

void EnetPeers::Step(int frames) {
  for (int i = 0; i < frames && !OutOfTime(); ++i) {
    for (auto& peer : peers_) peer->Tick(frameTime_);
    std::this_thread::sleep_for(sleepPerFrame_);
  }
}

bool EnetPeers::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !OutOfTime(); ++i) {
    if (done()) return true;
    Step();
  }
  // Checked once more, so a condition met by the last frame is not reported as a timeout.
  return done();
}

}  // namespace Orvane::Testing
