#pragma once
// What one poll of an input backend reports: the keys held at its end and the presses and releases in between
// (so a tap shorter than a frame is not lost), the pointer, typed text, finger events and the gamepads.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"

namespace Engine {

/// Keyboard keys, mouse buttons and gamepad buttons: all are held or not, and go down and up the same way.
/// Gamepad buttons are those of any connected gamepad; the triggers count as held past half their travel.
enum class Key : int {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Left, Right, Up, Down, Space, Tab, Escape, Return, Backspace, LeftShift, LeftControl, RightShift, RightControl,
  Mouse0, Mouse1, Mouse2,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  GamepadA, GamepadB, GamepadX, GamepadY, GamepadBack, GamepadGuide, GamepadStart, GamepadLeftStick,
  GamepadRightStick, GamepadLeftShoulder, GamepadRightShoulder, GamepadDpadUp, GamepadDpadDown, GamepadDpadLeft,
  GamepadDpadRight, GamepadLeftTrigger, GamepadRightTrigger,
  Count
};

constexpr bool IsGamepadKey(Key key) { return key >= Key::GamepadA && key < Key::Count; }
constexpr bool IsMouseKey(Key key) { return key >= Key::Mouse0 && key <= Key::Mouse2; }

/// A gamepad's analog controls: sticks in [-1, 1] with x to the right and y up, triggers in [0, 1].
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// The kind of device the player used last, so controls and hints can follow it.
enum class InputDevice { KeyboardMouse, Gamepad, Touch };

struct KeyTransition {
  Key key = Key::None;
  bool down = false;
};

enum class TouchEventKind { Down, Move, Up };

/// One finger event as the backend saw it; `finger` identifies the finger while it touches.
struct TouchEvent {
  int64_t finger = 0;
  TouchEventKind kind = TouchEventKind::Down;
  Vec2 position{0.0f};  ///< screen pixels, origin bottom-left
};

struct GamepadInfo {
  int id = 0;  ///< stays the same while the gamepad is connected
  std::string name;
};

struct InputState {
  std::array<bool, static_cast<size_t>(Key::Count)> keys{};  ///< held at the end of the poll
  /// Presses and releases since the last poll, in order. A backend that only samples leaves it empty: a change
  /// of `keys` then counts as one transition.
  std::vector<KeyTransition> transitions;
  Vec2 pointer{0.0f};  ///< screen pixels, origin bottom-left
  std::string text;
  std::vector<TouchEvent> touchEvents;  ///< since the last poll, in order
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> gamepadAxes{};  ///< of all gamepads, the strongest
  std::vector<GamepadInfo> gamepads;    ///< connected now

  bool held(Key key) const { return keys[static_cast<size_t>(key)]; }
  void Set(Key key, bool down) { keys[static_cast<size_t>(key)] = down; }
  /// Records a press or release and its effect on the held state.
  void Transition(Key key, bool down) {
    transitions.push_back({key, down});
    Set(key, down);
  }
  float axis(GamepadAxis axis) const { return gamepadAxes[static_cast<size_t>(axis)]; }
  void SetAxis(GamepadAxis axis, float value) { gamepadAxes[static_cast<size_t>(axis)] = value; }
};

}  // namespace Engine
