#include "game/combat/ControlsLayout.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/ui/EventSystem.h"
#include "game/combat/ControlsDeviceFollower.h"
#include "game/combat/ControlsHelp.h"
#include "game/combat/ControlsManager.h"
#include "game/combat/Joystick.h"
#include "game/combat/KeyNames.h"
#include "game/combat/TouchButton.h"
#include "game/session/DataPaths.h"
#include "game/session/JsonData.h"

namespace Orvane {

namespace {

using JsonData::Json;
using JsonData::ReadOptional;

// Drawn over the HUD, which stays below 100.
constexpr int kSortingOrder = 100;

// Absent and malformed fields both give false and leave `out` as it was; the caller words the
// error. [0.5, 1] is read as (0.5, 1), while [1] and ["0", 1] are refused.
bool ReadVec2(const Json& node, const char* field, Engine::Vec2& out) {
  if (!node.contains(field)) return false;
  const Json& value = node[field];
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return false;
  out = {value[0].get<float>(), value[1].get<float>()};
  return true;
}

// All three fields are required. Anchors of exactly 0 or 1 are allowed and positions may be
// negative, but a size of 0 is refused. `out` may already hold a refused value, such as an anchor
// of 1.2, so a caller must drop it on failure, as Parse does.
bool ReadPlacement(const Json& node, ControlsLayout::Placement& out, std::string& error, const std::string& name) {
  if (!ReadVec2(node, "anchor", out.anchor) || out.anchor.x < 0 || out.anchor.x > 1 || out.anchor.y < 0 ||
      out.anchor.y > 1) {
    error = name + ": \"anchor\" must be two numbers from 0 to 1";
    return false;
  }
  if (!ReadVec2(node, "position", out.position)) {
    error = name + ": \"position\" must be two numbers (pixels)";
    return false;
  }
  if (!ReadVec2(node, "size", out.size) || out.size.x <= 0 || out.size.y <= 0) {
    error = name + ": \"size\" must be two positive numbers (pixels)";
    return false;
  }
  return true;
}

// "buttons": {"Name": ["key", ...], ...}; absent keeps the engine's bindings alone.
bool ReadBindings(const Json& root, std::map<std::string, std::vector<Engine::Key>>& out, std::string& error) {
  if (!root.contains("buttons")) return true;
  if (!root["buttons"].is_object()) {
    error = "\"buttons\" must be an object of button names";
    return false;
  }
  for (const auto& [name, keys] : root["buttons"].items()) {
    std::vector<Engine::Key>& bound = out[name];
    // An empty list is an error, so the file cannot unbind a button this way.
    if (!keys.is_array() || keys.empty()) {
      error = "buttons: \"" + name + "\" must list its keys";
      return false;
    }
    for (const Json& word : keys) {
      // A word that is not a string becomes None without being converted, so a number such as 5
      // gets the same "is not a key" message as an unknown word.
      const Engine::Key key = word.is_string() ? KeyNames::Parse(word.get<std::string>()) : Engine::Key::None;
      if (key == Engine::Key::None) {
        error = "buttons: \"" + name + "\": " + word.dump() + " is not a key";
        return false;
      }
      bound.push_back(key);
    }
  }
  return true;
}

// Unlike "buttons", these sections are required. The result points into `root`, which must stay
// alive while it is used; null means that `error` has been set.
const Json* Section(const Json& root, const char* name, std::string& error) {
  if (!root.contains(name) || !root[name].is_object()) {
    error = std::string("\"") + name + "\" must be an object";
    return nullptr;
  }
  return &root[name];
}

bool ReadStick(const Json& root, const char* name, ControlsLayout::Stick& out, std::string& error) {
  const Json* node = Section(root, name, error);
  if (!node || !ReadPlacement(*node, out.placement, error, name) ||
      !ReadOptional(*node, "restriction", out.restriction, error, name) ||
      !ReadOptional(*node, "snapsBack", out.snapsBack, error, name) ||
      !ReadOptional(*node, "knobRadius", out.knobRadius, error, name)) {
    return false;
  }
  // Checked after the optional reads, so the rule holds for whatever the fields contain by then,
  // defaults of 90 and 40 included.
  if (out.restriction <= 0 || out.knobRadius <= 0) {
    error = std::string(name) + ": \"restriction\" and \"knobRadius\" must be positive";
    return false;
  }
  return true;
}

bool ReadButton(const Json& root, const char* name, ControlsLayout::Button& out, std::string& error) {
  const Json* node = Section(root, name, error);
  return node && ReadPlacement(*node, out.placement, error, name) &&
         ReadOptional(*node, "label", out.label, error, name) &&
         ReadOptional(*node, "fontSize", out.fontSize, error, name);
}

// Only a placement is read here: the overlay's touch labels come from the buttons' own sections,
// in Build.
bool ReadHelpPanel(const Json& root, ControlsLayout::Placement& out, std::string& error) {
  const Json* node = Section(root, "helpPanel", error);
  return node && ReadPlacement(*node, out, error, "helpPanel");
}

// W needs the placement fields and `sortingOrder`, which starts equal for all widgets made here;
// Build raises it afterwards for the help overlay.
template <class W>
W& AddWidget(Engine::Scene& scene, const char* name, Engine::Transform* parent,
             const ControlsLayout::Placement& placement) {
  W& widget = scene.CreateObject(name, parent).AddComponent<W>();
  widget.anchor = placement.anchor;
  widget.position = placement.position;
  widget.size = placement.size;
  widget.sortingOrder = kSortingOrder;
  return widget;
}

// The construction scope lasts until the return, so the settings and the `stick` pointer to the
// knob are all assigned inside it. An assignment moved out of this function would come after the
// scope has closed.
Joystick& AddStick(Engine::Scene& scene, const char* name, Engine::Transform& parent,
                   const ControlsLayout::Stick& layout) {
  // The knob exists before the stick is set up, which centres it.
  Engine::Scene::ConstructionScope building(scene);
  Joystick& stick = AddWidget<Joystick>(scene, name, &parent, layout.placement);
  stick.restriction = layout.restriction;
  stick.snapsBack = layout.snapsBack;
  stick.knobRadius = layout.knobRadius;
  stick.stick = &scene.CreateObject("Knob", &stick.transform()).transform();
  return stick;
}

// The button comes back without an `onHold`; Build sets that later, once the manager that the
// callbacks capture exists.
TouchButton& AddButton(Engine::Scene& scene, const char* name, Engine::Transform& parent,
                       const ControlsLayout::Button& layout) {
  TouchButton& button = AddWidget<TouchButton>(scene, name, &parent, layout.placement);
  button.label = layout.label;
  button.fontSize = layout.fontSize;
  return button;
}

}  // namespace

std::filesystem::path ControlsLayout::DefaultFile() { return DataPaths::Root() / "controls.json"; }

std::optional<ControlsLayout> ControlsLayout::Parse(const std::string& json, std::string& error) {
  const std::optional<Json> parsed = JsonData::ParseObject(json, error);
  if (!parsed) return std::nullopt;
  const Json& root = *parsed;
  ControlsLayout layout;
  if (!ReadOptional(root, "enableMoveStickJumping", layout.enableMoveStickJumping, error) ||
      !ReadOptional(root, "jumpingYStart", layout.jumpingYStart, error) ||
      !ReadOptional(root, "jumpingThreshold", layout.jumpingThreshold, error) ||
      !ReadStick(root, "moveStick", layout.moveStick, error) ||
      !ReadStick(root, "shootStick", layout.shootStick, error) ||
      !ReadButton(root, "fire", layout.fire, error) || !ReadButton(root, "jump", layout.jump, error) ||
      !ReadButton(root, "scoreboard", layout.scoreboard, error) || !ReadButton(root, "melee", layout.melee, error) ||
      !ReadButton(root, "grenade", layout.grenade, error) || !ReadButton(root, "healthKit", layout.healthKit, error) ||
      !ReadButton(root, "emote1", layout.emotes[0], error) || !ReadButton(root, "emote2", layout.emotes[1], error) ||
      !ReadButton(root, "emote3", layout.emotes[2], error) || !ReadButton(root, "pause", layout.pause, error) ||
      !ReadButton(root, "help", layout.help, error) || !ReadHelpPanel(root, layout.helpPanel, error) ||
      !ReadBindings(root, layout.buttons, error)) {
    return std::nullopt;
  }
  return layout;
}

std::optional<ControlsLayout> ControlsLayout::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &ControlsLayout::Parse);
}

// BuildFromFile calls this on a layout that is gone soon afterwards, so nothing built here may
// keep a reference to the layout's members. The callbacks therefore capture the manager or the
// overlay, and never `this`.
ControlsLayout::Built ControlsLayout::Build(Engine::Scene& scene, bool showPanel) const {
  Engine::InputBindings& bindings = scene.app().input().bindings();
  for (const auto& [name, keys] : buttons) bindings.SetButton(name, {keys});
  // Created first for the sake of the frame's order, before there is a manager to point it at; its
  // `controls` is filled in further down.
  auto& follower = scene.CreateObject("ControlsDeviceFollower").AddComponent<ControlsDeviceFollower>();
  if (!scene.FindObjectOfType<Engine::EventSystem>()) {
    scene.CreateObject("EventSystem").AddComponent<Engine::EventSystem>();
  }
  Engine::Object& panel = scene.CreateObject(kPanelName);
  // Only the starting state: later mode changes show or hide the panel through
  // ControlsManager::SetMode.
  panel.SetActive(showPanel);
  Joystick& move = AddStick(scene, "MoveStick", panel.transform(), moveStick);
  Joystick& shoot = AddStick(scene, "ShootStick", panel.transform(), shootStick);
  TouchButton& fireButton = AddButton(scene, "FireButton", panel.transform(), fire);
  TouchButton& jumpButton = AddButton(scene, "JumpButton", panel.transform(), jump);
  TouchButton& scoreButton = AddButton(scene, "ScoreboardButton", panel.transform(), scoreboard);
  TouchButton& meleeButton = AddButton(scene, "MeleeButton", panel.transform(), melee);
  TouchButton& grenadeButton = AddButton(scene, "GrenadeButton", panel.transform(), grenade);
  TouchButton& kitButton = AddButton(scene, "HealthKitButton", panel.transform(), healthKit);
  TouchButton& helpButton = AddButton(scene, "HelpButton", panel.transform(), help);
  constexpr const char* kEmoteNames[] = {"Emote1Button", "Emote2Button", "Emote3Button"};
  std::array<TouchButton*, 3> emoteButtons{};
  for (size_t i = 0; i < emoteButtons.size(); ++i) {
    emoteButtons[i] = &AddButton(scene, kEmoteNames[i], panel.transform(), emotes[i]);
  }
  TouchButton& pauseButton = AddButton(scene, "PauseButton", panel.transform(), pause);

  ControlsManager& controls = scene.CreateObject("ControlsManager").AddComponent<ControlsManager>();
  controls.moveStick = &move;
  controls.shootStick = &shoot;
  controls.touchPanel = &panel;
  follower.controls = &controls;

  // The null parent keeps the overlay out of the touch panel, so hiding the panel in keyboard or
  // gamepad mode does not hide the help.
  ControlsHelp& helpOverlay = AddWidget<ControlsHelp>(scene, "ControlsHelp", nullptr, helpPanel);
  helpOverlay.controls = &controls;
  // 110 against the buttons' 100, so the overlay is drawn over them.
  helpOverlay.sortingOrder = kSortingOrder + 10;
  // Filled by position, so the order must match the fields of TouchLabels; all are strings, and a
  // swap would still compile. The emotes share one entry: labels A, B and C become "A, B, C".
  helpOverlay.touchLabels = {jump.label,       fire.label,       melee.label,
                             grenade.label,    healthKit.label,  scoreboard.label,
                             emotes[0].label + ", " + emotes[1].label + ", " + emotes[2].label,
                             pause.label,      help.label};
  // Toggles on the press alone; toggling on the release too would undo it at once.
  helpButton.onHold = [&helpOverlay](bool held) {
    if (held) helpOverlay.open = !helpOverlay.open;
  };
  controls.enableMoveStickJumping = enableMoveStickJumping;
  controls.jumpingYStart = jumpingYStart;
  controls.jumpingThreshold = jumpingThreshold;
  // Fire, jump and scoreboard pass on the release as well, because the manager keeps their state
  // until it is told otherwise.
  fireButton.onHold = [&controls](bool held) { controls.Shoot(held); };
  jumpButton.onHold = [&controls](bool held) { controls.Jump(held); };
  scoreButton.onHold = [&controls](bool held) { controls.ShowScoreBoard(held); };
  // Actions act on the press, as a finger expects; the release does nothing.
  meleeButton.onHold = [&controls](bool held) { if (held) controls.PressMelee(); };
  grenadeButton.onHold = [&controls](bool held) { if (held) controls.PressGrenade(); };
  kitButton.onHold = [&controls](bool held) { if (held) controls.PressHealthKit(); };
  // `i` is captured by value, since the loop variable no longer exists when a press calls back.
  for (size_t i = 0; i < emoteButtons.size(); ++i) {
    emoteButtons[i]->onHold = [&controls, i](bool held) { if (held) controls.PressEmote(i); };
  }
  pauseButton.onHold = [&controls](bool held) { if (held) controls.PressPause(); };
  return {controls, &panel};
}

// In the fallback the manager's sticks and panel stay null, which Update reads as centred sticks
// and SetMode skips. No follower, event system or help overlay is made, and the engine's bindings
// are left alone. Callers must expect a null `panel` in the result.
ControlsLayout::Built ControlsLayout::BuildFromFile(Engine::Scene& scene, const std::filesystem::path& file,
                                                    bool showPanel) {
  std::string error;
  if (const auto layout = Load(file, error)) return layout->Build(scene, showPanel);
  Engine::Application::CurrentLog().Error("Controls layout ", error, "; no on-screen controls");
  return {scene.CreateObject("ControlsManager").AddComponent<ControlsManager>(), nullptr};
}

}  // namespace Orvane
