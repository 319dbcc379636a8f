/*
 * Turns the backend's raw state into the keys, pointers, smoothed axes and last used device that
 * callers query. Poll does this once per call, and its order matters: keys and fingers advance
 * first because the later steps read them. The axis and button queries are const and combine that
 * stored state with the bindings.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr float kAxisSpeed = 3.0f;  // units per second, towards the pressed direction and back to 0
// A stick or trigger moved across this much of its travel counts as the player using the gamepad.
constexpr float kGamepadUseThreshold = 0.5f;

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// With dt 0.1 a step is 0.3: from 1 towards -1 the value drops to 0 and lands on -0.3, while with
// no key held it slides from 1 to 0.7.
void Smooth(float& value, float raw, float dt) {
  if (raw != 0.0f && value * raw < 0.0f) value = 0.0f;  // reversing snaps to 0 first
  value = Mathf::MoveTowards(value, raw, kAxisSpeed * dt);
}
}  // namespace

Input::Input(std::unique_ptr<InputBackend> backend) : backend_(std::move(backend)) {}

bool Input::Poll(float dt) {
  // The old state is kept for the pointer delta and the stick comparison; the new one starts from
  // defaults, so nothing carries over unless the backend reports it again.
  const InputState before = std::move(state_);
  state_ = InputState{};
  bool quit = false;
  backend_->Poll(state_, quit);
  keys_.Advance(state_);
  fingers_.Advance(state_.touchEvents);
  UpdatePointers(before.pointer);
  for (const auto& [name, axis] : bindings_.axes()) Smooth(smoothed_[name], KeysRaw(axis), dt);
  UpdateLastDevice(before);
  return quit;
}

// Appends the mouse to the finger touches as one more pointer, but only while its button is held
// or has just changed; plain hovering adds none.
void Input::UpdatePointers(Vec2 pointerBefore) {
  pointers_ = fingers_.touches();
  Touch mouse;
  mouse.fingerId = Touch::kMouseFingerId;
  mouse.position = state_.pointer;
  mouse.deltaPosition = state_.pointer - pointerBefore;
  if (keys_.wentDown(Key::Mouse0)) {
    mouse.phase = TouchPhase::Began;
    mouse.deltaPosition = Vec2(0.0f);
  } else if (keys_.wentUp(Key::Mouse0)) {
    mouse.phase = TouchPhase::Ended;
  } else if (keys_.held(Key::Mouse0)) {
    mouse.phase = mouse.deltaPosition != Vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
  } else {
    return;
  }
  pointers_.push_back(mouse);
}

void Input::UpdateLastDevice(const InputState& before) {
  bool keyboardMouse = !state_.text.empty() || state_.pointer != before.pointer;
  bool gamepad = false;
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    const Key key = static_cast<Key>(k);
    // The conditional yields the flag itself, so one assignment marks the right device.
    if (keys_.wentDown(key)) (IsGamepadKey(key) ? gamepad : keyboardMouse) = true;
  }
  // Letting go is not using: only presses, and sticks or triggers pushed out past the mark.
  for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a) {
    const auto axis = static_cast<GamepadAxis>(a);
    // Only crossing the mark counts: 0.4 to 0.6 is use, but resting at 0.6 is not, so a stick held
    // still cannot keep claiming the device.
    if (std::fabs(state_.axis(axis)) >= kGamepadUseThreshold && std::fabs(before.axis(axis)) < kGamepadUseThreshold) {
      gamepad = true;
    }
  }
  const bool touch = std::any_of(fingers_.touches().begin(), fingers_.touches().end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Began; });
  const bool used[] = {keyboardMouse, gamepad, touch};  // by InputDevice
  if (used[static_cast<int>(lastDevice_)]) return;       // several at once: stay with the one in use
  if (touch) {
    lastDevice_ = InputDevice::Touch;
  } else if (gamepad) {
    lastDevice_ = InputDevice::Gamepad;
  } else if (keyboardMouse) {
    lastDevice_ = InputDevice::KeyboardMouse;
  }
}

// Opposite directions held together cancel to 0.
float Input::KeysRaw(const AxisBinding& axis) const {
  const auto any = [&](const std::vector<Key>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](Key k) { return keys_.held(k); });
  };
  return (any(axis.positive) ? 1.0f : 0.0f) - (any(axis.negative) ? 1.0f : 0.0f);
}

// Rescales what lies beyond the dead zone so the output starts at 0 on its edge and still reaches
// 1: with zone 0.2, a value of 0.6 gives 0.4 / 0.8 = 0.5. Capping the zone at 0.99 keeps the
// divisor above zero.
float Input::StickValue(const AxisBinding& axis) const {
  if (!axis.gamepadAxis) return 0.0f;
  const float value = Mathf::Clamp(state_.axis(*axis.gamepadAxis), -1.0f, 1.0f);
  const float zone = Mathf::Clamp(axis.deadZone, 0.0f, 0.99f);
  const float magnitude = std::fabs(value);
  if (magnitude <= zone) return 0.0f;
  return Sign(value) * (magnitude - zone) / (1.0f - zone);
}

float Input::GetAxis(std::string_view name) const {
  const AxisBinding* axis = bindings_.FindAxis(name);
  if (!axis) return 0.0f;
  const auto it = smoothed_.find(name);
  const float keys = it == smoothed_.end() ? 0.0f : it->second;
  const float stick = StickValue(*axis);
  // The larger deflection wins, and a tie goes to the keys.
  return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

float Input::GetAxisRaw(std::string_view name) const {
  const AxisBinding* axis = bindings_.FindAxis(name);
  if (!axis) return 0.0f;
  const float keys = KeysRaw(*axis);
  // Keys take precedence here, and the stick counts only by its sign, so the result is -1, 0 or 1.
  return keys != 0.0f ? keys : Sign(StickValue(*axis));
}

bool Input::Held(const ButtonBinding& button) const {
  return std::any_of(button.keys.begin(), button.keys.end(), [&](Key k) { return keys_.held(k); });
}

bool Input::HeldBefore(const ButtonBinding& button) const {
  return std::any_of(button.keys.begin(), button.keys.end(), [&](Key k) { return keys_.heldBefore(k); });
}

bool Input::GetButton(std::string_view name) const {
  const ButtonBinding* b = bindings_.FindButton(name);
  return b && Held(*b);
}

// Judged over the whole binding: pressing a second bound key while the first is held is no new
// press, and GetButtonUp waits until the last one is released.
bool Input::GetButtonDown(std::string_view name) const {
  const ButtonBinding* b = bindings_.FindButton(name);
  return b && Held(*b) && !HeldBefore(*b);
}

bool Input::GetButtonUp(std::string_view name) const {
  const ButtonBinding* b = bindings_.FindButton(name);
  return b && !Held(*b) && HeldBefore(*b);
}

}  // namespace Engine
