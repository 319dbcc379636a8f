#pragma once
// A window's input as SDL's event queue brings it, for tests of the controls on the real SDL backend: keys,
// the mouse and fingers pushed as events (positions in screen pixels from the bottom left of a screen of the
// given size), and SDL's virtual gamepad.
#include <SDL.h>

#include "engine/math/Mathf.h"

namespace Orvane::Testing {

class SdlEvents {
 public:
  explicit SdlEvents(Engine::Vec2 screen) : screen_(screen) {}

  static void Key(SDL_Scancode code, bool down);
  void MouseMotion(Engine::Vec2 at) const;
  /// The left button, pressed or released at `at` (a motion there first, as a real mouse gets there).
  void MouseButton(bool down, Engine::Vec2 at) const;
  void Finger(SDL_FingerID finger, bool down, Engine::Vec2 at) const;

 private:
  int WindowY(float y) const { return static_cast<int>(screen_.y - y); }

  Engine::Vec2 screen_;
};

/// SDL's virtual game controller, plugged in while this lives.
class VirtualPad {
 public:
  /// A virtual joystick's axes span the whole range and the controller maps a trigger's onto 0..1, so a
  /// trigger at rest is the lowest value (0 reads as half pressed).
  static constexpr Sint16 kTriggerReleased = -32768;

  /// Plugs it in with both triggers at rest; `plugged()` tells whether SDL took it.
  VirtualPad();
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool plugged() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down);
  void Axis(SDL_GameControllerAxis axis, Sint16 value);

 private:
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace Orvane::Testing
