/*
 * Keeps the last parsed runs, with parsed_ forcing the first parse even when the arguments equal
 * the default text and colour.
 */
#include "engine/render/CachedTextDraw.h"

namespace Engine {

TextDraw& CachedTextDraw::For(const std::string& text, Color base) {
  if (!parsed_ || text != text_ || base != base_) {
    draw_.runs = TextMarkup::Parse(text, base);
    text_ = text;
    base_ = base;
    parsed_ = true;
  }
  return draw_;
}

}  // namespace Engine
