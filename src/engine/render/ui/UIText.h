#pragma once
// Text with colour markup laid out in the widget's rectangle: aligned horizontally, centred vertically.
#include <string>

#include "engine/render/CachedTextDraw.h"
#include "engine/render/ui/UIWidget.h"

namespace Engine {

class UIText : public UIWidget {
 public:
  UIText() { raycastTarget = false; }

  std::string text;
  float fontSize = 24.0f;  ///< pixels
  TextAlignment alignment = TextAlignment::Center;
  bool bold = false;

  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  mutable CachedTextDraw draw_;
};

}  // namespace Engine
