#pragma once
// Plays an input script into the engine's input as a player's hands would: it wraps the real backend (or the
// null one) and adds, at each poll, the keys, mouse and gamepad buttons its lines hold at that moment of the
// match clock (a line over since the last poll as a press and release in between), the gamepad's sticks, and
// puts the pointer on the aim point. Everything downstream (named axes and buttons, the on-screen widgets, the
// controls, the combatant) sees ordinary input. Before the match clock exists nothing is added.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/input/Input.h"
#include "game/combat/InputScript.h"

namespace Orvane {

class InputScriptBackend final : public Engine::InputBackend {
 public:
  /// Seconds of the match clock, or nothing before it exists.
  using Clock = std::function<std::optional<double>()>;
  /// Screen pixels (origin bottom-left) of a world point, or nothing without a camera.
  using WorldToScreen = std::function<std::optional<Engine::Vec2>(Engine::Vec2 world)>;

  InputScriptBackend(InputScript script, std::unique_ptr<Engine::InputBackend> inner, Clock clock,
                     WorldToScreen toScreen);
  /// Timed by the current application's match clock, aiming through its scene's main camera.
  static std::unique_ptr<InputScriptBackend> ForMatch(InputScript script, std::unique_ptr<Engine::InputBackend> inner);

  void Poll(Engine::InputState& state, bool& quit) override;

 private:
  InputScript script_;
  std::unique_ptr<Engine::InputBackend> inner_;
  Clock clock_;
  WorldToScreen toScreen_;
  /// Per line: it has been held at some poll (else, once over, it is tapped at one).
  std::vector<bool> held_;
  /// Per line: over and done with.
  std::vector<bool> done_;
};

}  // namespace Orvane
