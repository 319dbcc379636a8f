#include "LoadResult.h"

#include <algorithm>

namespace Bench {

void LoadResult::Merge(const LoadResult& other) {
  sent += other.sent;
  received += other.received;
  delays.insert(delays.end(), other.delays.begin(), other.delays.end());
  clients += other.clients;
  connected += other.connected;
}

double LoadResult::DelayMs(double q) {
  if (delays.empty()) return 0;
  std::sort(delays.begin(), delays.end());
  const size_t i = std::min(delays.size() - 1, static_cast<size_t>(q * static_cast<double>(delays.size())));
  return delays[i] * 1000.0;
}

}  // namespace Bench
