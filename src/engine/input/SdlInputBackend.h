#pragma once
// Keyboard, mouse, fingers, gamepads, typed text and window close from SDL2 events. Presses and releases are
// reported in the order they came, so a tap between two polls is not lost; held state is tracked from the
// events, so everything this backend reports came through the SDL event queue.
#include <SDL.h>

#include <array>
#include <functional>
#include <map>
#include <utility>

#include "engine/input/Input.h"
#include "engine/input/ScreenMapping.h"
#include "engine/input/SdlGamepads.h"

namespace Engine {

class SdlInputBackend final : public InputBackend {
 public:
  explicit SdlInputBackend(ScreenMapping mapping);
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  void Poll(InputState& state, bool& quit) override;

  /// The engine key of a physical key; Key::None for keys the engine does not name.
  static Key FromScancode(SDL_Scancode code);
  /// Mouse0 (left), Mouse1 (right), Mouse2 (middle); Key::None for other buttons.
  static Key FromMouseButton(Uint8 button);

 private:
  struct Finger {
    int64_t id = 0;
    Vec2 position{0.0f};
  };

  void Handle(const SDL_Event& event, InputState& state, bool& quit);
  void HandleFinger(const SDL_TouchFingerEvent& event, InputState& state);
  void ReleaseEverything(InputState& state);
  Vec2 FromWindow(int x, int y) const;

  ScreenMapping mapping_;
  SdlGamepads gamepads_;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{};
  Vec2 pointer_{0.0f};
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, Finger> fingers_;
  int64_t nextFinger_ = 1;
  bool started_ = false;
};

}  // namespace Engine
