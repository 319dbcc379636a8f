/*
 * Checks and escapes peer text by walking it one UTF-8 code point at a time. IsCleanName and
 * Escaped share NextCodePoint, so they agree on what is malformed.
 */
#include "net/wire/Text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace Net::Text {

namespace {

// The code point of the UTF-8 sequence at `at`, advancing past it; nullopt (advancing one byte) for a byte
// that does not start a well-formed sequence: truncated, overlong, a surrogate or beyond U+10FFFF.
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t length = 0;
  char32_t code = 0;
  // The smallest code point that needs this length; anything below it is overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    ++at;
    return std::nullopt;
  }
  // Keeps the loop below from indexing past the end of the view.
  if (at + length > s.size()) {
    ++at;
    return std::nullopt;
  }
  for (size_t i = 1; i < length; ++i) {
    // Only one byte is skipped on failure, so a valid character after a bad lead byte is still
    // seen: E2 41 escapes to \xe2A.
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return std::nullopt;
    }
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // C0 80 would decode to 0, below the least value 0x80, and is refused.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return code;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string Hex(const char* format, unsigned value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// An empty name passes, since the loop never runs.
bool IsCleanName(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    const auto code = NextCodePoint(name, at);
    if (!code || IsControl(*code)) return false;
  }
  return true;
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const auto code = NextCodePoint(text, at);
    if (!code) {
      out += Hex("\\x%02x", static_cast<uint8_t>(text[start]));
    } else if (*code == '\\' || *code == '\'') {
      out += '\\';
      out += static_cast<char>(*code);
    } else if (*code == '\n') {
      out += "\\n";
    } else if (*code == '\r') {
      out += "\\r";
    } else if (*code == '\t') {
      out += "\\t";
    } else if (*code < 0x80 && IsControl(*code)) {
      out += Hex("\\x%02x", static_cast<unsigned>(*code));
    } else if (IsControl(*code) || *code == 0x2028 || *code == 0x2029) {
      out += Hex("\\u%04x", static_cast<unsigned>(*code));
    } else {
      // Copies the original bytes of the whole sequence, not a re-encoding.
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

std::string Quoted(std::string_view text) { return "'" + Escaped(text) + "'"; }

}  // namespace Net::Text
