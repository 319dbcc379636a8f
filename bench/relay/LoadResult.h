#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Bench {

/// What the clients of one load run counted inside the measured window.
struct LoadResult {
  uint64_t sent = 0;      ///< packets the clients sent
  uint64_t received = 0;  ///< packets the clients received
  std::vector<double> delays;  ///< send-to-delivery delays of received packets, seconds
  size_t clients = 0;
  size_t connected = 0;  ///< clients that reached the streaming phase

  void Merge(const LoadResult& other);
  /// The q-quantile (0..1) of the delays, in milliseconds (sorts the delays).
  double DelayMs(double q);
};

/// The load pattern, the same for both servers.
struct LoadPlan {
  int rooms = 25;
  int perRoom = 8;
  double seconds = 4.0;
  double statesPerSecond = 24.0;
  double callsPerSecond = 2.0;
  int threads = 6;
  /// ENet hosts (UDP sockets) per load thread, sharing its clients.
  int socketsPerThread = 1;
  /// Called when the measured window opens (true) and closes (false), to read the server's counters.
  std::function<void(bool)> window;
};

}  // namespace Bench
