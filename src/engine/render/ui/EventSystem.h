#pragma once
// Delivers pointers to screen-space widgets: the mouse and every finger on its own, so different fingers can hold
// different widgets at once. A press goes to the top-most widget under the pointer that takes the pointer
// (highest sorting order, the latest created among ties); that pointer's drags and release go to that widget,
// and a release over it is a click. One per scene.
#include <map>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {

class Object;
class Scene;
class UIWidget;
struct Touch;

class EventSystem : public Component {
 public:
  /// The top-most widget under `point` that takes the pointer, or nullptr.
  static UIWidget* WidgetAt(const Scene& scene, Vec2 point, int screenWidth, int screenHeight);

  void Update() override;

 private:
  struct Press {
    std::weak_ptr<Object> object;
    UIWidget* widget = nullptr;
  };

  void Deliver(const Touch& pointer);
  static UIWidget* Alive(const Press& press);

  std::map<int, Press> presses_;  ///< by pointer id
};

}  // namespace Engine
