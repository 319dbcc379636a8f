#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Bench {

/// What the clients counted inside one measured window.
struct WindowCounts {
  uint64_t sent = 0;           ///< packets the clients sent
  uint64_t received = 0;       ///< packets the clients received
  std::vector<double> delays;  ///< send-to-delivery delays of received packets, seconds

  /// The q-quantile (0..1) of the delays, in milliseconds (sorts the delays).
  double DelayMs(double q);
};

/// What the clients of one load run counted, window by window.
struct LoadResult {
  std::vector<WindowCounts> windows;
  size_t clients = 0;
  size_t connected = 0;  ///< clients that reached the streaming phase

  explicit LoadResult(size_t windowCount = 1) : windows(windowCount) {}
  void Merge(const LoadResult& other);
};

/// The load pattern, the same for both servers.
struct LoadPlan {
  int rooms = 25;
  int perRoom = 8;
  double seconds = 4.0;  ///< of each measured window
  int windows = 1;       ///< measured windows, one after another
  double statesPerSecond = 24.0;
  double callsPerSecond = 2.0;
  int threads = 6;
  /// ENet hosts (UDP sockets) per load thread, sharing its clients.
  int socketsPerThread = 1;
  /// Called when measured window `index` opens (true) and closes (false), to read the server's counters.
  std::function<void(int index, bool opens)> window;
};

}  // namespace Bench
