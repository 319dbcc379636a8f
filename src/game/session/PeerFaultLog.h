#pragma once
// Refusals of what other peers sent (ill-typed calls, values that would break the simulation), logged at most
// once per sender per second so that a peer sending garbage at its full rate cannot flood this peer's log.
#include <cstdint>
#include <map>
#include <string>

namespace Orvane {

class PeerFaultLog {
 public:
  static constexpr double kInterval = 1.0;

  /// Logs "Dropped from actor N: what" as a warning unless a line for that sender was written less than a
  /// second ago (`now`, seconds); lines held back are counted in the next one. Returns whether it logged.
  bool Report(int32_t sender, const std::string& what, double now);

 private:
  struct Sender {
    double lastLine = 0.0;
    int heldBack = 0;
    bool logged = false;
  };
  std::map<int32_t, Sender> senders_;
};

}  // namespace Orvane
