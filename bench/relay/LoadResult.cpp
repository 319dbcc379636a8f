/*
 * Folds per-thread counts into one result, window by window, and reads delay quantiles from the
 * pooled samples.
 */
#include "LoadResult.h"

#include <algorithm>

namespace Bench {

double WindowCounts::DelayMs(double q) {
  if (delays.empty()) return 0;
  std::sort(delays.begin(), delays.end());
  // With 8 delays, q = 0.5 picks index 4, the fifth smallest; q = 1 would give 8, so it is capped
  // at 7.
  const size_t i = std::min(delays.size() - 1, static_cast<size_t>(q * static_cast<double>(delays.size())));
  return delays[i] * 1000.0;
}

void LoadResult::Merge(const LoadResult& other) {
  windows.resize(std::max(windows.size(), other.windows.size()));
  for (size_t w = 0; w < other.windows.size(); ++w) {
    windows[w].sent += other.windows[w].sent;
    windows[w].received += other.windows[w].received;
    windows[w].delays.insert(windows[w].delays.end(), other.windows[w].delays.begin(), other.windows[w].delays.end());
  }
  clients += other.clients;
  connected += other.connected;
}

}  // namespace Bench
