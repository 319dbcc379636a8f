#pragma once
// One state packet of a networked object, written by its controller and read in the same order by every copy.
#include <cstddef>
#include <cstdint>

#include "engine/core/Value.h"
#include "net/wire/Value.h"

namespace Orvane {

class StateStream {
 public:
  /// A stream to write into.
  StateStream() = default;
  /// A stream to read a received packet from, with the writer's reading of the synchronised clock and the
  /// writer's actor number.
  StateStream(const Net::ValueArray& received, double timestamp, int32_t sender = 0);

  bool isWriting() const { return writing_; }
  /// The writer's synchronised-clock time of the packet (reading side).
  double timestamp() const { return timestamp_; }
  /// The writer's actor number (reading side).
  int32_t sender() const { return sender_; }

  void SendNext(const Engine::Value& value);
  /// The next value, or none past the end.
  Engine::Value ReceiveNext();
  /// Reads the next value as a T; false (and `out` untouched) when missing or of another type.
  template <class T>
  bool ReceiveNext(T& out) {
    return Engine::ValueAs(ReceiveNext(), out);
  }
  size_t remaining() const { return values_.size() - readIndex_; }

  const Net::ValueArray& written() const { return values_; }

 private:
  bool writing_ = true;
  double timestamp_ = 0.0;
  int32_t sender_ = 0;
  Net::ValueArray values_;
  size_t readIndex_ = 0;
};

/// A component that streams its state through its object's NetworkView.
class StateObserver {
 public:
  virtual ~StateObserver() = default;
  /// Writes (controller) or reads (every other copy) the component's state.
  virtual void OnSerializeState(StateStream& stream) = 0;
};

}  // namespace Orvane
