#pragma once
// FNV-1a, 64 bits: a quick, stable fingerprint of bytes (not a defence against anyone who means harm).
#include <cstdint>
#include <string_view>

namespace Engine {

class Fnv1a {
 public:
  Fnv1a& Add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      hash_ ^= c;
      hash_ *= 0x100000001b3ULL;
    }
    return *this;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace Engine
