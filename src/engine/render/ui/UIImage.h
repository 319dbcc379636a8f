#pragma once
// A coloured rectangle, or an image tinted by the colour, shown from the left up to `fillAmount` of its width.
#include <string>

#include "engine/render/ui/UIWidget.h"

namespace Engine {

class UIImage : public UIWidget {
 public:
  std::string sprite;  ///< image file; empty draws a solid rectangle
  float fillAmount = 1.0f;

  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  mutable ImageDraw image_;  // kept between frames, so that its path is not copied anew each frame
};

}  // namespace Engine
