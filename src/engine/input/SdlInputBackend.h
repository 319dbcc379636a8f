#pragma once
// Keyboard, mouse, typed text and window close from SDL2 events. Held state is tracked from the events, so
// everything this backend reports came through the SDL event queue.
#include <SDL.h>

#include <functional>

#include "engine/input/Input.h"

namespace Engine {

class SdlInputBackend final : public InputBackend {
 public:
  /// `screenHeight` gives the window height in pixels, to put the pointer's origin at the bottom left.
  explicit SdlInputBackend(std::function<int()> screenHeight);
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  void Poll(InputState& state, bool& quit) override;

  /// The engine key of a physical key; Key::None for keys the engine does not name.
  static Key FromScancode(SDL_Scancode code);
  /// Mouse0 (left), Mouse1 (right), Mouse2 (middle); Key::None for other buttons.
  static Key FromMouseButton(Uint8 button);

 private:
  void Handle(const SDL_Event& event, bool& quit);
  void MovePointer(int x, int y);

  std::function<int()> screenHeight_;
  InputState held_;
  bool started_ = false;
};

}  // namespace Engine
