#include "engine/render/Color.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Engine {

namespace {
struct NamedColor {
  std::string_view name;
  Color color;
};
// Parse compares these exactly, so "Red" is not found, although hex digits may be in either case.
constexpr NamedColor kNamed[] = {
    {"red", {255, 0, 0, 255}},       {"green", {0, 255, 0, 255}},    {"blue", {0, 0, 255, 255}},
    {"yellow", {255, 235, 4, 255}},  {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},
    {"orange", {255, 165, 0, 255}},  {"cyan", {0, 255, 255, 255}},   {"magenta", {255, 0, 255, 255}},
    {"grey", {128, 128, 128, 255}},  {"gray", {128, 128, 128, 255}},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The cast truncates, so 0.5 is added to round: 0.5 becomes 127.5, then 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Color Color::FromFloats(float r, float g, float b, float a) { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

std::optional<Color> Color::Parse(std::string_view text) {
  for (const auto& named : kNamed) {
    if (text == named.name) return named.color;
  }
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  // Alpha starts opaque, for the form without alpha digits.
  uint8_t bytes[4] = {0, 0, 0, 255};
  // Seven characters give three passes, nine give four.
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = HexDigit(text[1 + i * 2]);
    const int lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

Color Color::WithAlphaScaled(float factor) const {
  Color c = *this;
  c.a = ToByte(a / 255.0f * factor);
  return c;
}

Color Color::Lerp(Color a, Color b, float t) {
  const auto channel = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(
        std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

Color Color::operator*(const Color& o) const {
  // Adding 127 rounds to nearest: 200 * 200 gives 40127 / 255 = 157, where plain division gives
  // 156. A component of 255 leaves the other unchanged.
  auto mul = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
  return {mul(r, o.r), mul(g, o.g), mul(b, o.b), mul(a, o.a)};
}

}  // namespace Engine
