/*
 * Wraps an in-process loopback network, whose clock, client links and progress all come from the
 * one object built in the constructor.
 */
#include "game/session/SimulatedService.h"

#include "net/transport/LoopbackNetwork.h"

namespace Orvane {

SimulatedService::SimulatedService(uint64_t seed) {
  Net::LoopbackSettings settings;
  settings.latency = kLatency;
  settings.jitter = kJitter;
  settings.seed = seed;
  network_ = std::make_unique<Net::LoopbackNetwork>(settings);
}

// Defined here because unique_ptr needs the complete LoopbackNetwork, which the header only
// declares.
SimulatedService::~SimulatedService() = default;

Net::TransportFactory SimulatedService::Link() { return network_->ClientFactory(); }

const Base::Clock& SimulatedService::Clock() const { return network_->Clock(); }

void SimulatedService::Advance(double seconds) { network_->Advance(seconds); }

}  // namespace Orvane
