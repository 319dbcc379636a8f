#pragma once
// The text draw a text component keeps between frames: its runs are parsed again only when the text or its
// base colour changed, so drawing unchanged text allocates nothing.
#include <string>

#include "engine/render/Painter.h"

namespace Engine {

class CachedTextDraw {
 public:
  /// The draw with the runs of `text` in `base`; the caller fills in the rest of it.
  TextDraw& For(const std::string& text, Color base);

 private:
  TextDraw draw_;
  std::string text_;
  Color base_;
  bool parsed_ = false;
};

}  // namespace Engine
