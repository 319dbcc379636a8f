#pragma once
// A round on-screen button for held actions (fire, jump, the scoreboard): it reports its press and its release,
// wherever the finger or pointer is let go, besides the click of a plain button.
#include <functional>

#include "engine/render/ui/UIButton.h"

namespace Orvane {

class TouchButton : public Engine::UIButton {
 public:
  TouchButton() {
    color = Engine::Color{255, 255, 255, 60};
    pressedColor = Engine::Color{255, 255, 255, 140};
  }

  /// Called with true at the press and false at the release.
  std::function<void(bool held)> onHold;

  void OnPointerDown(const Engine::PointerEvent& event) override;
  void OnPointerUp(const Engine::PointerEvent& event) override;
  void OnDisable() override;

  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;
};

}  // namespace Orvane
