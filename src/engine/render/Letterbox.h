#pragma once
// How the game's screen, a fixed size in screen pixels, sits in an output (a window's drawable area) of any size:
// scaled by one factor to fit, centred, with bars where it does not fill. Camera, widgets and pointer all work
// in screen pixels; only drawing and the pointer's way in pass through here.
#include "engine/math/Mathf.h"

namespace Engine {

struct OutputRect {
  int x = 0;  ///< output pixels from the left
  int y = 0;  ///< output pixels from the top
  int w = 0;
  int h = 0;
};

class Letterbox {
 public:
  /// Both sizes in pixels; an output of no area draws nothing and maps every point to the screen's centre.
  Letterbox(Vec2 screenSize, Vec2 outputSize);

  /// Output pixels per screen pixel.
  float scale() const { return scale_; }
  /// Screen pixels (origin bottom-left) to output pixels (origin top-left).
  Vec2 ToOutput(Vec2 screen) const;
  /// Output pixels (origin top-left) to screen pixels (origin bottom-left); points on a bar land off the screen.
  Vec2 ToScreen(Vec2 output) const;
  /// The part of the output the screen covers, in whole pixels.
  OutputRect viewport() const;

 private:
  Vec2 screen_;
  float scale_;
  Vec2 offset_;  ///< output pixels from the output's top-left corner to the screen's
};

}  // namespace Engine
