#pragma once
// The room service and the links to it for peers that all run in this process on one simulated clock: the
// service's core on an in-process network whose latency and jitter come from a seed, so that a run repeats
// exactly. Each peer gets its own link; one Advance moves the clock, delivers what is due and runs the service.
#include <cstdint>
#include <memory>

#include "base/clock/Clock.h"
#include "net/transport/Transport.h"

namespace Net {
class LoopbackNetwork;
}

namespace Orvane {

class SimulatedService {
 public:
  /// One-way delay of every packet, seconds, and the most the seeded jitter adds to it.
  static constexpr double kLatency = 0.03;
  static constexpr double kJitter = 0.01;

  explicit SimulatedService(uint64_t seed);
  ~SimulatedService();
  SimulatedService(const SimulatedService&) = delete;
  SimulatedService& operator=(const SimulatedService&) = delete;

  /// A peer's way to the service: each connection attempt opens a link.
  Net::TransportFactory Link();
  /// The simulated clock every peer and the service read.
  const Base::Clock& Clock() const;
  /// Moves the clock on, delivers what is due and runs the service once; then every peer runs its frame.
  void Advance(double seconds);

 private:
  std::unique_ptr<Net::LoopbackNetwork> network_;
};

}  // namespace Orvane
