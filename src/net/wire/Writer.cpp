#include "net/wire/Writer.h"

#include <bit>
#include <string>

namespace Net {

void Writer::Fail(WireFailure reason, std::string detail) {
  if (!error_) error_ = WireError{reason, std::move(detail)};
}

void Writer::U8(uint8_t v) { out_.push_back(v); }

void Writer::U16(uint16_t v) {
  out_.push_back(uint8_t(v));
  out_.push_back(uint8_t(v >> 8));
}

void Writer::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(v >> (8 * i)));
}

void Writer::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }

void Writer::F64(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  U32(uint32_t(bits));
  U32(uint32_t(bits >> 32));
}

void Writer::Str(std::string_view s, size_t maxBytes, const char* what) {
  if (s.size() > maxBytes) {
    Fail(WireFailure::StringTooLong,
         std::string(what) + " of " + std::to_string(s.size()) + " bytes, limit " + std::to_string(maxBytes));
    return;
  }
  U16(uint16_t(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

void Writer::Count(size_t n, size_t maxCount, const char* what) {
  if (n > maxCount) {
    Fail(WireFailure::ArrayTooLong,
         std::string(what) + " of " + std::to_string(n) + " elements, limit " + std::to_string(maxCount));
    return;
  }
  U16(uint16_t(n));
}

}  // namespace Net
