/*
 * Scans the text from one '<' to the next and appends what lies between in the colour on top of a
 * stack. An accepted opening tag pushes a colour and a closing tag pops one, which is how nested
 * tags return to the colour around them.
 */
#include "engine/render/TextMarkup.h"

namespace Engine {

namespace {
constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

void Append(std::vector<TextRun>& runs, std::string_view text, Color color) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().color == color) {
    runs.back().text += text;
  } else {
    runs.push_back({std::string(text), color});
  }
}
}  // namespace

std::vector<TextRun> TextMarkup::Parse(std::string_view text, Color base) {
  std::vector<TextRun> runs;
  std::vector<Color> stack{base};
  size_t i = 0;
  while (i < text.size()) {
    const size_t tag = text.find('<', i);
    if (tag == std::string_view::npos) {
      Append(runs, text.substr(i), stack.back());
      break;
    }
    Append(runs, text.substr(i, tag - i), stack.back());
    const std::string_view rest = text.substr(tag);
    // The base colour at the bottom is never popped, so stack.back() is valid throughout.
    if (rest.starts_with(kClose) && stack.size() > 1) {
      stack.pop_back();
      i = tag + kClose.size();
      continue;
    }
    if (rest.starts_with(kOpen)) {
      const size_t end = rest.find('>');
      if (end != std::string_view::npos) {
        std::string_view name = rest.substr(kOpen.size(), end - kOpen.size());
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        if (auto color = Color::Parse(name)) {
          stack.push_back(*color);
          // In "a<color=#FF0000>b" the tag is at 1 and its '>' at 14 within rest, so scanning
          // resumes at 16, on the b.
          i = tag + end + 1;
          continue;
        }
      }
    }
    Append(runs, "<", stack.back());  // not markup: the bracket is text
    i = tag + 1;
  }
  return runs;
}

std::string TextMarkup::Strip(std::string_view text) {
  std::string out;
  for (const auto& run : Parse(text, Color::White())) out += run.text;
  return out;
}

}  // namespace Engine
