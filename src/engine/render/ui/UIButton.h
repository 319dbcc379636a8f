#pragma once
// A clickable rectangle with a label: its colour shows normal, pressed and not-interactable states.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/CachedTextDraw.h"
#include "engine/render/ui/UIWidget.h"

namespace Engine {

class UIButton : public UIWidget {
 public:
  UIButton() { color = Color{60, 70, 96, 255}; }

  std::string label;
  Color labelColor = Color::White();
  float fontSize = 22.0f;  ///< pixels
  Color pressedColor{40, 46, 66, 255};
  Color disabledColor{50, 52, 58, 160};
  /// When false, clicks are ignored and the button shows disabledColor.
  bool interactable = true;
  /// Effect played by the application's effect player on each click that counts; empty for none.
  std::string clickSound;

  /// Called on each click while interactable, in the order added.
  void AddListener(std::function<void()> onClick) { listeners_.push_back(std::move(onClick)); }
  bool pressed() const { return pressed_; }

  void Draw(Painter& painter, const Projection& projection) const override;
  void OnPointerDown(const PointerEvent&) override { pressed_ = true; }
  void OnPointerUp(const PointerEvent&) override { pressed_ = false; }
  void OnPointerClick(const PointerEvent&) override;

 private:
  std::vector<std::function<void()>> listeners_;
  bool pressed_ = false;
  mutable CachedTextDraw labelDraw_;
};

}  // namespace Engine
