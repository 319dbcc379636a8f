#pragma once
// Gamepads through SDL's game controller interface: opened as they are plugged in, closed as they go, their
// buttons merged into the engine's gamepad keys (held while held on any pad) and their sticks and triggers into
// the gamepad axes (the strongest value of any pad).
#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "engine/input/InputState.h"

namespace Engine {

class SdlGamepads {
 public:
  SdlGamepads();
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  /// Takes a game controller event into `state` (presses and releases as transitions); false for other events.
  bool Handle(const SDL_Event& event, InputState& state);
  /// Lets go of every button and centres every control (the window lost focus: SDL drops pad events then).
  void ReleaseAll(InputState& state);
  /// Reads every pad afresh (the window got focus back).
  void Resync(InputState& state);
  /// The axes and the list of connected pads, into `state`.
  void Report(InputState& state) const;

  /// The engine key of a controller button; Key::None for buttons the engine does not name.
  static Key FromButton(int button);
  /// A controller axis value as the engine reads it: sticks -1..1 with y up, triggers 0..1.
  static float FromAxisValue(int axis, Sint16 value);

 private:
  static constexpr size_t kAxes = static_cast<size_t>(GamepadAxis::Count);
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count) - static_cast<size_t>(Key::GamepadA);

  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::string name;
    std::array<bool, kKeys> keys{};
    std::array<float, kAxes> axes{};
  };

  Pad* Find(SDL_JoystickID id);
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  static void SetAxis(Pad& pad, int axis, float value);
  void Merge(InputState& state);

  bool started_ = false;
  std::vector<Pad> pads_;
  std::array<bool, kKeys> merged_{};
};

}  // namespace Engine
