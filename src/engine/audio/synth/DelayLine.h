#pragma once
// A fixed delay of whole samples: what goes in comes out `length` samples later.
#include <cstddef>
#include <vector>

namespace Engine::Synth {

class DelayLine {
 public:
  explicit DelayLine(size_t length) : buffer_(length == 0 ? 1 : length, 0.0) {}

  /// The sample written `length` samples ago.
  double Read() const { return buffer_[index_]; }
  /// Stores a sample and moves on by one.
  void Write(double x) {
    buffer_[index_] = x;
    index_ = index_ + 1 == buffer_.size() ? 0 : index_ + 1;
  }

 private:
  std::vector<double> buffer_;
  size_t index_ = 0;
};

}  // namespace Engine::Synth
