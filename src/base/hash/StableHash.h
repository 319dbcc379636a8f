#pragma once
// A 64-bit FNV-1a hash whose value depends only on the bytes fed to it, in every build on every machine (unlike
// std::hash): for choices every peer must make alike and for fingerprints of a run that must repeat.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Base {

class StableHash {
 public:
  StableHash& Add(std::string_view bytes) {
    for (const char c : bytes) {
      value_ ^= static_cast<unsigned char>(c);
      value_ *= kPrime;
    }
    return *this;
  }
  /// The value's bytes in little-endian order, so the result is the same whatever the machine's byte order.
  StableHash& Add(uint64_t number) {
    for (int i = 0; i < 8; ++i) {
      value_ ^= (number >> (8 * i)) & 0xff;
      value_ *= kPrime;
    }
    return *this;
  }
  StableHash& Add(int64_t number) { return Add(static_cast<uint64_t>(number)); }
  StableHash& Add(int32_t number) { return Add(static_cast<uint64_t>(static_cast<int64_t>(number))); }
  /// A float by its bit pattern: two runs agree only if they computed exactly the same value.
  StableHash& Add(float number) {
    uint32_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    return Add(static_cast<uint64_t>(bits));
  }
  /// Text with its length first, so that ("ab", "c") and ("a", "bc") differ.
  StableHash& AddText(std::string_view text) { return Add(static_cast<uint64_t>(text.size())).Add(text); }

  uint64_t value() const { return value_; }

 private:
  static constexpr uint64_t kOffset = 14695981039346656037ull;
  static constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t value_ = kOffset;
};

}  // namespace Base
