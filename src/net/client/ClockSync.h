#pragma once

#include <array>
#include <cstddef>

namespace Net {

/// Estimates the server's clock from time exchanges. Each exchange gives an offset (server time at the
/// midpoint of the round trip minus local time); the offset of the shortest recent round trip is used,
/// since queueing delay only ever makes a sample worse. Readings never run backwards.
class ClockSync {
 public:
  /// Forgets every sample: the clock reads 0 again until the next exchange.
  void Reset();
  /// One exchange: request sent at local time `sent`, answered with `serverTime`, received at local `received`.
  void AddSample(double sent, double serverTime, double received);
  bool Synced() const { return count_ > 0; }
  /// The server's time at local time `localNow`; 0 when not synced.
  double ServerTime(double localNow) const;
  /// Round trip of the sample in use, seconds (0 when not synced).
  double RoundTrip() const;

 private:
  struct Sample {
    double roundTrip = 0;
    double offset = 0;
  };
  static constexpr size_t kWindow = 8;
  const Sample* Best() const;

  std::array<Sample, kWindow> samples_{};
  size_t count_ = 0;
  size_t next_ = 0;
  mutable double lastReading_ = 0;
};

}  // namespace Net
