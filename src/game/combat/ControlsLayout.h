#pragma once
// The on-screen controls of the match and the controls' settings, as data (data/controls.json), and the scene
// objects built from them: the panel "MobileControls" with the move and shoot sticks and the fire, jump,
// scoreboard, melee, grenade, health-kit, emote, pause and help buttons, the ControlsManager that reads them,
// and the help overlay.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/math/Mathf.h"

namespace Engine {
class Object;
class Scene;
}

namespace Orvane {

class ControlsManager;

struct ControlsLayout {
  /// Where a widget sits: anchor on the screen (0..1), pixels from it to the widget's centre, size in pixels.
  struct Placement {
    Engine::Vec2 anchor{0.5f};
    Engine::Vec2 position{0.0f};
    Engine::Vec2 size{100.0f};
  };
  struct Stick {
    Placement placement;  ///< the touch area
    float restriction = 90.0f;
    bool snapsBack = true;
    float knobRadius = 40.0f;
  };
  struct Button {
    Placement placement;
    std::string label;
    float fontSize = 20.0f;
  };

  static constexpr const char* kPanelName = "MobileControls";

  bool enableMoveStickJumping = false;
  float jumpingYStart = 0.5f;
  float jumpingThreshold = 0.8f;
  Stick moveStick;
  Stick shootStick;
  Button fire;
  Button jump;
  Button scoreboard;
  Button melee;
  Button grenade;
  Button healthKit;
  /// Emotes 1 to 3.
  std::array<Button, 3> emotes;
  /// Opens the pause menu.
  Button pause;
  /// Opens and closes the help overlay.
  Button help;
  /// Where the help overlay is drawn.
  Placement helpPanel;
  /// The game's named buttons and the keys behind each (key words as KeyNames reads them); they replace the
  /// engine's bindings of the same names.
  std::map<std::string, std::vector<Engine::Key>> buttons;

  /// The layout of a controls file; nothing, with `error` naming the field, when a value is missing or wrong.
  static std::optional<ControlsLayout> Parse(const std::string& json, std::string& error);
  static std::filesystem::path DefaultFile();

  static std::optional<ControlsLayout> Load(const std::filesystem::path& file, std::string& error);

  struct Built {
    ControlsManager& manager;
    /// The on-screen controls' panel; none when the layout could not be used.
    Engine::Object* panel;
  };
  /// Builds the controls into `scene`: the device follower, an event system when the scene has none (so that
  /// the mode is chosen before pointer events are handed out, and those reach the sticks before they are read),
  /// the panel (active when `showPanel` is set), then the manager; and binds the named buttons in the
  /// application's input.
  Built Build(Engine::Scene& scene, bool showPanel) const;
  /// Builds the layout of `file`; when it cannot be used the error is logged and the manager has no on-screen
  /// controls (keyboard mode still works).
  static Built BuildFromFile(Engine::Scene& scene, const std::filesystem::path& file, bool showPanel);
};

}  // namespace Orvane
