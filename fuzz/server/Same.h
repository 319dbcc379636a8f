#pragma once
// Values compared by their encoding: bit for bit, so a NaN equals itself and -0 differs from 0.

#include <cstdint>
#include <vector>

#include "net/wire/ValueCodec.h"
#include "net/wire/Writer.h"

namespace ServerFuzz {

inline std::vector<uint8_t> Encoded(const Net::Hashtable& table) {
  std::vector<uint8_t> out;
  Net::Writer w(out);
  Net::ValueCodec::WriteHashtable(w, table);
  return out;
}

inline std::vector<uint8_t> Encoded(const Net::ValueArray& array) {
  std::vector<uint8_t> out;
  Net::Writer w(out);
  Net::ValueCodec::WriteArray(w, array);
  return out;
}

template <class T>
bool Same(const T& a, const T& b) {
  return Encoded(a) == Encoded(b);
}

}  // namespace ServerFuzz
