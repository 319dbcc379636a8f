#pragma once
// Named axes and buttons, keys, the pointer, fingers and gamepads, fed once per frame by an input backend.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputBindings.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyTracker.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchTracker.h"
#include "engine/math/Mathf.h"

namespace Engine {

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Fills `state` with what happened since the last poll and what is held now; sets `quit` when the window was
  /// asked to close.
  virtual void Poll(InputState& state, bool& quit) = 0;
};

class NullInputBackend final : public InputBackend {
 public:
  void Poll(InputState& state, bool&) override { state = InputState{}; }
};

class Input {
 public:
  explicit Input(std::unique_ptr<InputBackend> backend);

  void SetBackend(std::unique_ptr<InputBackend> backend) { backend_ = std::move(backend); }
  InputBackend& backend() { return *backend_; }
  /// Reads the backend and advances the smoothed axes by `dt` seconds. Returns true when quit was asked.
  bool Poll(float dt);

  /// The named axes and buttons; changes apply from the next call that reads them.
  InputBindings& bindings() { return bindings_; }
  const InputBindings& bindings() const { return bindings_; }

  /// A named axis ("Horizontal", "Vertical"): its keys smoothed towards the pressed direction at 3 units/s, or
  /// its stick's value when that is stronger; 0 for unknown names.
  float GetAxis(std::string_view name) const;
  /// -1, 0 or 1: from the keys, or the direction of the stick past its dead zone when no key is held.
  float GetAxisRaw(std::string_view name) const;
  /// A named button ("Jump", "Fire1", "Fire2", "Fire3"): held, went down this frame, went up this frame.
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  bool GetKey(Key key) const { return keys_.held(key); }
  bool GetKeyDown(Key key) const { return keys_.wentDown(key); }
  bool GetKeyUp(Key key) const { return keys_.wentUp(key); }

  /// Pointer in screen pixels, origin at the bottom left; pressed by the left mouse button.
  Vec2 pointerPosition() const { return state_.pointer; }
  bool pointerHeld() const { return keys_.held(Key::Mouse0); }
  bool pointerWentDown() const { return keys_.wentDown(Key::Mouse0); }
  bool pointerWentUp() const { return keys_.wentUp(Key::Mouse0); }
  /// Text typed this frame (for text input widgets).
  const std::string& typedText() const { return state_.text; }

  /// The fingers on the screen this frame, and the mouse as one more (`Touch::kMouseFingerId`) while its left
  /// button is pressed, when the game asks for it.
  const std::vector<Touch>& touches() const { return mouseActsAsTouch_ ? pointers_ : fingers_.touches(); }
  /// Every finger and the mouse's left button: what screen widgets follow.
  const std::vector<Touch>& pointers() const { return pointers_; }
  void SetMouseActsAsTouch(bool on) { mouseActsAsTouch_ = on; }
  bool mouseActsAsTouch() const { return mouseActsAsTouch_; }

  /// The strongest value of an analog control over all connected gamepads (sticks -1..1 with y up, triggers
  /// 0..1), without dead zone. Gamepad buttons are keys (`Key::GamepadA`...).
  float GetGamepadAxis(GamepadAxis axis) const { return state_.axis(axis); }
  const std::vector<GamepadInfo>& gamepads() const { return state_.gamepads; }

  /// What the player used last: keys or mouse, a gamepad, or a finger.
  InputDevice lastDevice() const { return lastDevice_; }

 private:
  float KeysRaw(const AxisBinding& axis) const;
  float StickValue(const AxisBinding& axis) const;
  bool Held(const ButtonBinding& button) const;
  bool HeldBefore(const ButtonBinding& button) const;
  void UpdatePointers(Vec2 pointerBefore);
  void UpdateLastDevice(const InputState& before);

  std::unique_ptr<InputBackend> backend_;
  InputBindings bindings_ = InputBindings::Defaults();
  InputState state_;
  KeyTracker keys_;
  TouchTracker fingers_;
  std::vector<Touch> pointers_;
  bool mouseActsAsTouch_ = false;
  std::map<std::string, float, std::less<>> smoothed_;
  InputDevice lastDevice_ = InputDevice::KeyboardMouse;
};

}  // namespace Engine
