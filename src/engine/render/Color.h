#pragma once
// An 8-bit RGBA colour with the named colours that text markup and scenes use.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

struct Color {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;

  /// From components in 0..1 (clamped).
  static Color FromFloats(float r, float g, float b, float a = 1.0f);
  /// "red", "green", "blue", "yellow", "white", "black", "orange", "cyan", "magenta", "grey" (or "gray"),
  /// or "#RRGGBB" / "#RRGGBBAA"; nothing for anything else.
  static std::optional<Color> Parse(std::string_view text);
  /// The same colour with alpha multiplied by `factor` (0..1).
  Color WithAlphaScaled(float factor) const;
  /// The colour `t` (0..1) of the way from `a` to `b`, every component alike.
  static Color Lerp(Color a, Color b, float t);
  /// Component-wise product, as a tint applies to an image.
  Color operator*(const Color& other) const;

  bool operator==(const Color&) const = default;

  static constexpr Color White() { return {255, 255, 255, 255}; }
  static constexpr Color Black() { return {0, 0, 0, 255}; }
};

}  // namespace Engine
