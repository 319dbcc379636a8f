#pragma once
// Named axes and buttons, keys and the pointer, fed once per frame by an input backend.
#include <array>
#include <memory>
#include <string>

#include "engine/input/InputState.h"
#include "engine/math/Mathf.h"

namespace Engine {

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  /// Fills `state` with what is held now; sets `quit` when the window was asked to close.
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

  /// "Horizontal" or "Vertical": smoothed towards the pressed direction at 3 units/s; 0 for unknown names.
  float GetAxis(const std::string& name) const;
  /// -1, 0 or 1.
  float GetAxisRaw(const std::string& name) const;
  /// "Jump", "Fire1", "Fire2", "Fire3": held, went down this frame, went up this frame.
  bool GetButton(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;
  bool GetKey(Key key) const { return now_.keys[Index(key)]; }
  bool GetKeyDown(Key key) const { return now_.keys[Index(key)] && !before_.keys[Index(key)]; }
  bool GetKeyUp(Key key) const { return !now_.keys[Index(key)] && before_.keys[Index(key)]; }

  /// Pointer in screen pixels, origin at the bottom left.
  Vec2 pointerPosition() const { return now_.pointer; }
  bool pointerHeld() const { return now_.pointerDown; }
  bool pointerWentDown() const { return now_.pointerDown && !before_.pointerDown; }
  bool pointerWentUp() const { return !now_.pointerDown && before_.pointerDown; }
  /// Text typed this frame (for text input widgets).
  const std::string& typedText() const { return now_.text; }

 private:
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  float RawAxis(Key negativeA, Key negativeB, Key positiveA, Key positiveB) const;
  static void Smooth(float& value, float raw, float dt);

  std::unique_ptr<InputBackend> backend_;
  InputState now_;
  InputState before_;
  float horizontal_ = 0.0f;
  float vertical_ = 0.0f;
};

}  // namespace Engine
