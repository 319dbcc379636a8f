/*
 * Breaks fields into little-endian bytes and sends them all through Put, which counts them and
 * appends them if there is a buffer. A failure does not stop later writes, so the buffer is a
 * usable encoding only if Ok() still holds at the end.
 */
#include "net/wire/Writer.h"

#include <bit>
#include <string>

namespace Net {

void Writer::Fail(WireFailure reason, std::string detail) {
  if (!error_) error_ = WireError{reason, std::move(detail)};
}

void Writer::Put(const uint8_t* bytes, size_t n) {
  // Counted before the buffer check, so a counting writer arrives at the same size as a real one.
  written_ += n;
  if (!out_) return;
  // Fields of a few bytes are most of what is written; a range insert costs more than pushing them.
  if (n <= 8) {
    for (size_t i = 0; i < n; ++i) out_->push_back(bytes[i]);
  } else {
    out_->insert(out_->end(), bytes, bytes + n);
  }
}

void Writer::U8(uint8_t v) { Put(&v, 1); }

void Writer::U16(uint16_t v) {
  // Shifts make the result independent of the host's byte order: 0x1234 goes out as 34 12.
  const uint8_t bytes[] = {uint8_t(v), uint8_t(v >> 8)};
  Put(bytes, sizeof bytes);
}

void Writer::U32(uint32_t v) {
  const uint8_t bytes[] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Put(bytes, sizeof bytes);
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
  // The cast keeps 16 bits, so maxBytes must not exceed 65535.
  U16(uint16_t(s.size()));
  Put(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void Writer::Bytes(std::span<const uint8_t> bytes) { Put(bytes.data(), bytes.size()); }

void Writer::Count(size_t n, size_t maxCount, const char* what) {
  if (n > maxCount) {
    Fail(WireFailure::ArrayTooLong,
         std::string(what) + " of " + std::to_string(n) + " elements, limit " + std::to_string(maxCount));
    return;
  }
  U16(uint16_t(n));
}

}  // namespace Net
