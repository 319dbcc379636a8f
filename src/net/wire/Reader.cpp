/*
 * Decodes primitive fields from a byte span behind one bounds check. Fixed-size reads and Bytes go
 * through Need before touching data, and the position moves only after it succeeds.
 */
#include "net/wire/Reader.h"

#include <bit>
#include <cstring>

namespace Net {

// Also returns false after any earlier failure, which is what makes later reads yield zeros.
bool Reader::Need(size_t n, const char* what) {
  if (error_) return false;
  if (Remaining() < n) {
    Fail(WireFailure::Truncated, what);
    return false;
  }
  return true;
}

void Reader::Fail(WireFailure reason, std::string detail) {
  if (!error_) error_ = WireError{reason, std::move(detail)};
}

uint8_t Reader::U8() {
  if (!Need(1, "byte")) return 0;
  return data_[pos_++];
}

uint16_t Reader::U16() {
  if (!Need(2, "u16")) return 0;
  uint16_t v = uint16_t(data_[pos_]) | uint16_t(data_[pos_ + 1]) << 8;
  pos_ += 2;
  return v;
}

uint32_t Reader::U32() {
  if (!Need(4, "u32")) return 0;
  uint32_t v = 0;
  // Starts at the highest byte: 01 02 00 00 gives 0x0201, or 513.
  for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + i];
  pos_ += 4;
  return v;
}

int32_t Reader::I32() { return static_cast<int32_t>(U32()); }

float Reader::F32() { return std::bit_cast<float>(U32()); }

double Reader::F64() {
  // Separate statements fix the order, low half first.
  uint64_t lo = U32();
  uint64_t hi = U32();
  return std::bit_cast<double>(hi << 32 | lo);
}

bool Reader::Bool() {
  uint8_t b = U8();
  if (b > 1) Fail(WireFailure::BadBool, "bool byte " + std::to_string(b));
  return b == 1;
}

std::string Reader::Str(size_t maxBytes, const char* what) {
  size_t n = U16();
  // After this failure Bytes returns an empty view, so nothing oversized is copied.
  if (!error_ && n > maxBytes) {
    Fail(WireFailure::StringTooLong, std::string(what) + " of " + std::to_string(n) + " bytes, limit " +
                                         std::to_string(maxBytes));
  }
  auto bytes = Bytes(n, what);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::span<const uint8_t> Reader::Bytes(size_t n, const char* what) {
  if (!Need(n, what)) return {};
  auto view = data_.subspan(pos_, n);
  pos_ += n;
  return view;
}

size_t Reader::Count(size_t maxCount, size_t minElementBytes, const char* what) {
  size_t n = U16();
  if (error_) return 0;
  if (n > maxCount) {
    Fail(WireFailure::ArrayTooLong,
         std::string(what) + " of " + std::to_string(n) + " elements, limit " + std::to_string(maxCount));
    return 0;
  }
  // With 50 bytes left, 100 elements of at least 4 bytes need 400 and are refused before the
  // caller sizes anything.
  if (n * minElementBytes > Remaining()) {
    Fail(WireFailure::Truncated, std::string(what) + " of " + std::to_string(n) + " elements");
    return 0;
  }
  return n;
}

}  // namespace Net
