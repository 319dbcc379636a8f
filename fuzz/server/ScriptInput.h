#pragma once
// Reads a fuzz input as a stream of choices. Past the end every read yields zero, so any byte string is a
// complete script and the smallest values pick the most ordinary choice.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "net/wire/Value.h"

namespace ServerFuzz {

class ScriptInput {
 public:
  explicit ScriptInput(std::span<const uint8_t> data) : data_(data) {}

  bool Done() const { return pos_ >= data_.size(); }
  size_t Position() const { return pos_; }
  uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
  /// A number in [0, n).
  size_t Choose(size_t n) { return n == 0 ? 0 : Byte() % n; }
  bool Flag() { return Byte() & 1; }
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(Byte());
    return out;
  }
  double F64() {
    const uint64_t bits = static_cast<uint64_t>(U32()) | (static_cast<uint64_t>(U32()) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  float F32() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

/// Builds names and values from choices: mostly from small pools (so requests of different clients meet
/// on the same keys and rooms), sometimes raw, sometimes large enough to press against the wire limits.
class ValueMaker {
 public:
  explicit ValueMaker(ScriptInput& in) : in_(in) {}

  std::string Name();  ///< a room, player, method, template, level or key name
  std::string Key();
  /// `depth`: how deep the value sits (top-level properties and arguments are at 0).
  Net::Value Make(int depth);
  Net::Hashtable Props(int depth = 0);
  Net::ValueArray Values(int depth = 0);

  /// Approximate bytes made since the last Reset; large values stop once it passes the message limit.
  size_t made = 0;
  void Reset() { made = 0; }

 private:
  std::string Text();
  bool Roomy(size_t bytes) const;

  ScriptInput& in_;
};

}  // namespace ServerFuzz
