/*
 * Draws the controls help panel, or a one-line hint while it is closed, from the current input
 * bindings. Update decides whether the panel is open; Draw asks the controls for the mode, has
 * RowsFor build the pairs of action and keys for it, and lays them out. The helpers before them
 * turn bindings into text, keeping only the keys of the device in use. Touch rows read no bindings
 * and come from fixed text and touchLabels.
 */
#include "game/combat/ControlsHelp.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "game/combat/KeyNames.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"

namespace Orvane {

namespace {

using Engine::Key;

constexpr float kTitleHeight = 46.0f;
constexpr float kPadding = 22.0f;
constexpr float kFontSize = 20.0f;
const Engine::Color kPanel{10, 12, 24, 210};
const Engine::Color kEdge{90, 210, 200, 255};
const Engine::Color kAction{170, 180, 205, 255};
const Engine::Color kKeys{240, 244, 255, 255};

bool ForPad(ControlsMode mode) { return mode == ControlsMode::Gamepad; }

// Keeps a key when being a gamepad key agrees with the mode, so keyboard and mouse keys pass in
// the other modes. The binding's order is preserved.
std::vector<Key> KeysOf(const std::vector<Key>& keys, ControlsMode mode) {
  std::vector<Key> out;
  std::copy_if(keys.begin(), keys.end(), std::back_inserter(out),
               [&](Key k) { return Engine::IsGamepadKey(k) == ForPad(mode); });
  return out;
}

std::string Join(const std::vector<std::string>& parts, const char* between) {
  std::string out;
  // The separator goes in only once `out` has text, so there is none at the front: "A" and "D"
  // joined with " / " give "A / D".
  for (const std::string& part : parts) out += (out.empty() ? "" : between) + part;
  return out;
}

std::string Listed(const std::vector<Key>& keys) {
  std::vector<std::string> names;
  for (Key key : keys) names.push_back(KeyNames::Display(key));
  return Join(names, ", ");
}

std::string Button(const Engine::InputBindings& bindings, const char* name, ControlsMode mode) {
  const Engine::ButtonBinding* button = bindings.FindButton(name);
  // An unknown button and one without keys for this device both give an empty string, which
  // RowsFor uses to drop the row.
  return button ? Listed(KeysOf(button->keys, mode)) : "";
}

const char* StickName(Engine::GamepadAxis axis) {
  return axis == Engine::GamepadAxis::LeftX || axis == Engine::GamepadAxis::LeftY ? "Left stick" : "Right stick";
}

// "A / D, ← / →" (negative and positive keys in pairs), and the stick first on a gamepad.
std::string Axis(const Engine::InputBindings& bindings, const char* name, ControlsMode mode) {
  const Engine::AxisBinding* axis = bindings.FindAxis(name);
  if (!axis) return "";
  const std::vector<Key> negative = KeysOf(axis->negative, mode);
  const std::vector<Key> positive = KeysOf(axis->positive, mode);
  std::vector<std::string> parts;
  if (ForPad(mode) && axis->gamepadAxis) parts.push_back(StickName(*axis->gamepadAxis));
  // Runs to the longer list so that an unpaired key still shows: negative A and ← with positive D
  // alone give "A / D, ←".
  for (size_t i = 0; i < std::max(negative.size(), positive.size()); ++i) {
    std::vector<std::string> pair;
    if (i < negative.size()) pair.push_back(KeyNames::Display(negative[i]));
    if (i < positive.size()) pair.push_back(KeyNames::Display(positive[i]));
    parts.push_back(Join(pair, " / "));
  }
  return Join(parts, ", ");
}

// The keys that push an axis up ("W, ↑"), and the stick pushed up on a gamepad.
std::string AxisUp(const Engine::InputBindings& bindings, const char* name, ControlsMode mode) {
  const Engine::AxisBinding* axis = bindings.FindAxis(name);
  if (!axis) return "";
  std::vector<std::string> parts;
  if (ForPad(mode) && axis->gamepadAxis) parts.push_back(std::string(StickName(*axis->gamepadAxis)) + " up");
  for (Key key : KeysOf(axis->positive, mode)) parts.push_back(KeyNames::Display(key));
  return Join(parts, ", ");
}

std::string Emotes(const Engine::InputBindings& bindings, ControlsMode mode) {
  std::vector<std::string> parts;
  for (const char* name : {"Emote1", "Emote2", "Emote3"}) {
    // Emotes without a key on this device are passed over, so that no empty entry leaves a stray
    // comma.
    if (std::string keys = Button(bindings, name, mode); !keys.empty()) parts.push_back(keys);
  }
  return Join(parts, ", ");
}

}  // namespace

ControlsHelp::ControlsHelp() {
  raycastTarget = false;
  size = Engine::Vec2(560.0f, 420.0f);
}

ControlsHelp::Rows ControlsHelp::RowsFor(ControlsMode mode, const Engine::InputBindings& bindings) const {
  if (mode == ControlsMode::Touch) {
    return {{"Move", "Left stick"},         {"Thrust up", "Left stick up"}, {"Jump", touchLabels.jump},
            {"Aim", "Right stick"},         {"Fire", touchLabels.fire},     {"Melee", touchLabels.melee},
            {"Grenade", touchLabels.grenade}, {"Health kit", touchLabels.healthKit},
            {"Emotes", touchLabels.emotes}, {"Scoreboard", touchLabels.scoreboard},
            {"Pause", touchLabels.pause}, {"This help", touchLabels.help}};
  }
  Rows rows = {{"Move", Axis(bindings, "Horizontal", mode)},
               {"Thrust up", AxisUp(bindings, "Vertical", mode)},
               {"Jump", Button(bindings, "Jump", mode)},
               {"Aim", ForPad(mode) ? "Right stick" : "Mouse"},
               {"Fire", Button(bindings, "Fire1", mode)},
               {"Melee", Button(bindings, "Fire2", mode)},
               {"Grenade", Button(bindings, "Fire3", mode)},
               {"Health kit", Button(bindings, "HealthKit", mode)},
               {"Emotes", Emotes(bindings, mode)},
               {"Scoreboard", Button(bindings, "Scoreboard", mode)},
               {"Pause", Button(bindings, "Pause", mode)},
               {"Fullscreen", Button(bindings, "Fullscreen", mode)},
               {"This help", Button(bindings, "Help", mode)}};
  // Actions without a binding on this device get no row, and the remaining rows grow to fill the
  // height. Aim is fixed text, so it stays.
  std::erase_if(rows, [](const auto& row) { return row.second.empty(); });
  return rows;
}

void ControlsHelp::Update() {
  if (app().input().GetButtonDown("Help")) open = !open;
  // The countdown's end closes it once; from then on it is the player's to open.
  auto* game = dynamic_cast<GameApplication*>(&app());
  // Without a game application or a current match, `gm` is null and `fighting` is false.
  const GameManager* gm = game ? game->match().instance : nullptr;
  const bool fighting = gm && gm->countdownStarted() && gm->countdown() <= 0.0f;
  // Acts only on the change from false to true; testing `fighting` alone would close the panel in
  // every frame of the fight. It runs after the toggle, so a Help press in that same frame still
  // ends with the panel closed.
  if (fighting && !fighting_) open = false;
  fighting_ = fighting;
}

void ControlsHelp::Draw(Engine::Painter& painter, const Engine::Projection&) const {
  const ControlsMode mode = controls ? controls->mode() : ControlsMode::Keyboard;
  const Engine::Input& input = app().input();
  if (!open) {
    const std::string key = Button(input.bindings(), "Help", mode);
    // Touch shows no hint, and neither does a Help button with no key to name.
    if (mode == ControlsMode::Touch || key.empty()) return;
    Engine::TextDraw hint;
    hint.runs = Engine::TextMarkup::Parse(key + ": controls", kAction);
    hint.pixelSize = 16.0f;
    hint.alpha = 0.8f;
    hint.anchor = Engine::Vec2(static_cast<float>(painter.width()) * 0.5f, 18.0f);
    painter.DrawText(hint);
    return;
  }
  const Rows rows = RowsFor(mode, input.bindings());
  const Engine::ScreenRect rect = RectOn(painter.width(), painter.height());
  const Engine::Vec2 lo = rect.min;
  const Engine::Vec2 hi = rect.min + rect.size;
  // The rows share the height under the title.
  const float rowHeight = (size.y - kTitleHeight - kPadding) / static_cast<float>(std::max<size_t>(rows.size(), 1));
  const Engine::Vec2 box[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  painter.FillConvex(box, kPanel);
  const Engine::Vec2 rule[] = {{lo.x, hi.y - 3.0f}, {hi.x, hi.y - 3.0f}, hi, {lo.x, hi.y}};
  painter.FillConvex(rule, kEdge);

  // Indexed by the mode's numeric value, so the order must follow ControlsMode.
  const char* titles[] = {"Controls: keyboard and mouse", "Controls: gamepad", "Controls: touch"};
  Engine::TextDraw title;
  title.runs = Engine::TextMarkup::Parse(titles[static_cast<int>(mode)], kEdge);
  title.pixelSize = 24.0f;
  title.bold = true;
  title.anchor = Engine::Vec2((lo.x + hi.x) * 0.5f, hi.y - kTitleHeight * 0.5f - 2.0f);
  painter.DrawText(title);

  // y grows upward: the first row's centre lies half a row below the title band, and later rows
  // subtract from it. With the constructor's height of 420 and the 12 touch rows, a row is (420 -
  // 46 - 22) / 12 = 29.3 high and the first centre sits 60.7 below the top.
  float y = hi.y - kTitleHeight - rowHeight * 0.5f;
  for (const auto& [action, how] : rows) {
    Engine::TextDraw name;
    name.runs = Engine::TextMarkup::Parse(action, kAction);
    name.pixelSize = kFontSize;
    name.alignment = Engine::TextAlignment::Right;
    // The columns split at 36% of the width: at 560 the action names end 201.6 from the left edge
    // and the keys start 18 further on.
    name.anchor = Engine::Vec2(lo.x + size.x * 0.36f, y);
    painter.DrawText(name);
    Engine::TextDraw keys;
    keys.runs = Engine::TextMarkup::Parse(how, kKeys);
    keys.pixelSize = kFontSize;
    keys.bold = true;
    keys.alignment = Engine::TextAlignment::Left;
    keys.anchor = Engine::Vec2(lo.x + size.x * 0.36f + 18.0f, y);
    painter.DrawText(keys);
    y -= rowHeight;
  }
}

}  // namespace Orvane
