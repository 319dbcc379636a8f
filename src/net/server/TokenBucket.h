#pragma once

namespace Net {

/// Allows `rate` events per second on average and `burst` at once. Time is given by the caller.
class TokenBucket {
 public:
  TokenBucket(double rate, double burst, double now) : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}
  /// Takes one token if there is one.
  bool Take(double now);

 private:
  double rate_;
  double burst_;
  double tokens_;
  double last_;
};

}  // namespace Net
