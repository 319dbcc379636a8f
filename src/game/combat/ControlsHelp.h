#pragma once
// The controls at a glance: a panel over the match listing each action and how to do it with the controls in
// use (keyboard and mouse, gamepad, or the on-screen controls), read from the input's bindings so that it
// stays true when they change. Open until the fight begins, then toggled by the button "Help" (or the
// on-screen help button); when closed a small hint names that button.
#include <string>
#include <utility>
#include <vector>

#include "engine/render/ui/UIWidget.h"
#include "game/combat/ControlsManager.h"

namespace Engine {
class InputBindings;
}

namespace Orvane {

class ControlsHelp : public Engine::UIWidget {
 public:
  using Rows = std::vector<std::pair<std::string, std::string>>;

  /// The on-screen buttons' labels, for the touch rows.
  struct TouchLabels {
    std::string jump, fire, melee, grenade, healthKit, scoreboard, emotes, pause, help;
  };

  ControlsManager* controls = nullptr;
  TouchLabels touchLabels;
  bool open = true;

  ControlsHelp();

  void Update() override;
  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

  /// Each action and how to do it in `mode`.
  Rows RowsFor(ControlsMode mode, const Engine::InputBindings& bindings) const;

 private:
  bool fighting_ = false;
};

}  // namespace Orvane
