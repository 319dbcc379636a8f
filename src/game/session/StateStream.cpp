/*
 * Holds a packet's values, converting them to wire form on writing and back on reading.
 */
#include "game/session/StateStream.h"

#include "game/session/ValueConversion.h"

namespace Orvane {

StateStream::StateStream(const Net::ValueArray& received, double timestamp, int32_t sender)
    : writing_(false), timestamp_(timestamp), sender_(sender), values_(received) {}

void StateStream::SendNext(const Engine::Value& value) { values_.push_back(ValueConversion::ToNet(value)); }

Engine::Value StateStream::ReceiveNext() {
  // Past the end the index stays put, so remaining() cannot wrap below zero.
  if (readIndex_ >= values_.size()) return std::monostate{};
  return ValueConversion::ToEngine(values_[readIndex_++]);
}

}  // namespace Orvane
