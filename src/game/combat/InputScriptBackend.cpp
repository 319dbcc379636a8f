/*
 * Lays a timed script over another input backend. At each poll the inner backend fills the state
 * first, then the lines due at the present clock add their keys, and the last due line with an aim
 * or stick position sets it. The flags held_ and done_, one per script line, carry over between
 * polls and tell a line that was held from one that slipped between two polls.
 */
#include "game/combat/InputScriptBackend.h"

#include "engine/render/Camera.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"

namespace Orvane {

// The flags are sized from script_, not from the parameter, which has been moved from by then;
// this relies on script_ being declared before them. A null inner backend is replaced, so Poll can
// call it unchecked.
InputScriptBackend::InputScriptBackend(InputScript script, std::unique_ptr<Engine::InputBackend> inner, Clock clock,
                                       WorldToScreen toScreen)
    : script_(std::move(script)),
      inner_(inner ? std::move(inner) : std::make_unique<Engine::NullInputBackend>()),
      clock_(std::move(clock)),
      toScreen_(std::move(toScreen)),
      held_(script_.lines.size(), false),
      done_(script_.lines.size(), false) {}

std::unique_ptr<InputScriptBackend> InputScriptBackend::ForMatch(InputScript script,
                                                                 std::unique_ptr<Engine::InputBackend> inner) {
  Clock clock = []() -> std::optional<double> {
    GameApplication& app = GameApplication::Current();
    const GameManager* gm = app.match().instance;
    // The clock's origin is the master's "gameStartTime"; 0 is no origin (not yet written, or a lone peer).
    if (!gm || gm->startTime == 0.0) return std::nullopt;
    return app.net().ServerTime() - gm->startTime;
  };
  WorldToScreen toScreen = [](Engine::Vec2 world) -> std::optional<Engine::Vec2> {
    // Looked up at each call, so a change of scene or main camera is followed.
    const Engine::Camera* camera = Engine::Camera::Main(GameApplication::Current().scene());
    if (!camera) return std::nullopt;
    return Engine::Vec2(camera->WorldToScreenPoint(Engine::Vec3(world, 0.0f)));
  };
  return std::make_unique<InputScriptBackend>(std::move(script), std::move(inner), std::move(clock),
                                              std::move(toScreen));
}

void InputScriptBackend::Poll(Engine::InputState& state, bool& quit) {
  inner_->Poll(state, quit);
  const std::optional<double> now = clock_();
  // Without a clock the inner backend's input still stands.
  if (!now) return;
  const InputScript::Line* aim = nullptr;
  const InputScript::Line* move = nullptr;
  const InputScript::Line* look = nullptr;
  for (size_t i = 0; i < script_.lines.size(); ++i) {
    const InputScript::Line& line = script_.lines[i];
    if (done_[i] || *now < line.from) continue;
    // The end is exclusive. A line from 2 to 2, with polls at 1.99 and 2.01, is skipped at the
    // first and tapped at the second. One from 2.5 to 4, held at 2.6, adds nothing more at 4.0.
    const bool over = *now >= line.to;
    if (over) done_[i] = true;
    if (over && held_[i]) continue;
    if (over) {
      // It began and ended since the last poll: pressed and released in between, as a quick finger does.
      for (Engine::Key key : line.keys) {
        state.Transition(key, true);
        state.Transition(key, false);
      }
    } else {
      held_[i] = true;
      for (Engine::Key key : line.keys) state.Set(key, true);
    }
    // Later lines overwrite earlier ones, which makes the last listed win. A tapped line takes
    // part too, so its aim holds for the poll of its tap.
    if (line.aim) aim = &line;
    if (line.move) move = &line;
    if (line.look) look = &line;
  }
  if (aim) {
    // Converted anew at each poll, so the pointer stays on the world point while the camera moves.
    // Without a camera it stays where the inner backend left it.
    if (const std::optional<Engine::Vec2> screen = toScreen_(*aim->aim)) state.pointer = *screen;
  }
  if (move) {
    state.SetAxis(Engine::GamepadAxis::LeftX, move->move->x);
    state.SetAxis(Engine::GamepadAxis::LeftY, move->move->y);
  }
  if (look) {
    state.SetAxis(Engine::GamepadAxis::RightX, look->look->x);
    state.SetAxis(Engine::GamepadAxis::RightY, look->look->y);
  }
}

}  // namespace Orvane
