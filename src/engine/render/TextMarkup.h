#pragma once
// Colour markup in text: "<color=name>...</color>" (named colours or #RRGGBB), nestable, parsed into runs.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Color.h"

namespace Engine {

struct TextRun {
  std::string text;
  Color color;
  bool operator==(const TextRun&) const = default;
};

class TextMarkup {
 public:
  /// Splits `text` into runs of one colour each, `base` outside any tag. A tag with an unknown colour, a
  /// closing tag without an opening one, and anything else in angle brackets stay as literal text; an
  /// unclosed tag colours the rest of the text. Adjacent runs of one colour are merged; no run is empty.
  static std::vector<TextRun> Parse(std::string_view text, Color base);
  /// The text without its markup.
  static std::string Strip(std::string_view text);
};

}  // namespace Engine
