#pragma once
// Delivers the pointer to screen-space widgets: a press goes to the top-most widget under the pointer that takes
// the pointer (highest sorting order, the latest created among ties); drags and the release go to that widget,
// and a release over it is a click. One per scene.
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {

class Object;
class Scene;
class UIWidget;

class EventSystem : public Component {
 public:
  /// The top-most widget under `point` that takes the pointer, or nullptr.
  static UIWidget* WidgetAt(const Scene& scene, Vec2 point, int screenWidth, int screenHeight);

  void Update() override;

 private:
  UIWidget* PressedWidget() const;

  std::weak_ptr<Object> pressedObject_;
  UIWidget* pressed_ = nullptr;
  Vec2 lastPointer_{0.0f};
};

}  // namespace Engine
