/*
 * Keeps one Pad record per open controller and derives the engine's gamepad state from those
 * records. Handle applies an event to the record it concerns, then Merge compares the union of all
 * pads' buttons with the union last reported and records the differences as transitions.
 * ReleaseAll and Resync rewrite the records in bulk and go through the same Merge. Axis values
 * cause no transitions of their own; they reach the state only through Report, which has to run
 * once the events are handled.
 */
#include "engine/input/SdlGamepads.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"

namespace Engine {

namespace {
// A trigger counts as a held key past this much of its travel, and lets go again below the lower mark, so a
// finger resting near the mark does not chatter.
constexpr float kTriggerPress = 0.5f;
// With the press mark at 0.5, the readings 0.45, 0.5, 0.45, 0.39 give up, held, held, up.
constexpr float kTriggerRelease = 0.4f;

// Slots count from GamepadA, so GamepadA is 0 and GamepadB is 1. Only gamepad keys may be passed:
// an earlier key would wrap round to a huge index.
size_t KeySlot(Key key) { return static_cast<size_t>(key) - static_cast<size_t>(Key::GamepadA); }
}  // namespace

SdlGamepads::SdlGamepads() {
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) Application::CurrentLog().Warning("input: no gamepads (", SDL_GetError(), ")");
}

SdlGamepads::~SdlGamepads() {
  // Controllers are closed while the subsystem that owns them is still running.
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Key SdlGamepads::FromButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Key::GamepadA;
    case SDL_CONTROLLER_BUTTON_B: return Key::GamepadB;
    case SDL_CONTROLLER_BUTTON_X: return Key::GamepadX;
    case SDL_CONTROLLER_BUTTON_Y: return Key::GamepadY;
    case SDL_CONTROLLER_BUTTON_BACK: return Key::GamepadBack;
    case SDL_CONTROLLER_BUTTON_GUIDE: return Key::GamepadGuide;
    case SDL_CONTROLLER_BUTTON_START: return Key::GamepadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Key::GamepadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Key::GamepadRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::GamepadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::GamepadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::GamepadDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::GamepadDpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::GamepadDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::GamepadDpadRight;
    default: return Key::None;
  }
}

float SdlGamepads::FromAxisValue(int axis, Sint16 value) {
  // Sint16 reaches -32768, which divides to slightly below -1, hence the clamp. Negating the float
  // afterwards also avoids overflow: a stick at -32768 on a y axis becomes exactly 1.
  const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTY:
    case SDL_CONTROLLER_AXIS_RIGHTY: return -v;  // SDL's sticks point down; the engine's y is up
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return std::max(v, 0.0f);
    default: return v;
  }
}

// The pointer leads into the vector, so opening or closing a pad invalidates it.
SdlGamepads::Pad* SdlGamepads::Find(SDL_JoystickID id) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  return it == pads_.end() ? nullptr : &*it;
}

void SdlGamepads::Open(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Application::CurrentLog().Warning("input: cannot open gamepad ", deviceIndex, " (", SDL_GetError(), ")");
    return;
  }
  // The device index is only good for opening; later events name the pad by its instance id, so
  // that is what is kept.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id)) {  // already open: SDL handed out another reference to the same pad
    // SDL counts opens per controller, so closing here gives back the extra reference and leaves
    // the pad open.
    SDL_GameControllerClose(controller);
    return;
  }
  const char* name = SDL_GameControllerName(controller);
  pads_.push_back(Pad{controller, id, name ? name : "gamepad", {}, {}});
  Application::CurrentLog().Info("input: gamepad connected: ", pads_.back().name);
}

void SdlGamepads::Close(SDL_JoystickID id) {
  Pad* pad = Find(id);
  if (!pad) return;
  Application::CurrentLog().Info("input: gamepad disconnected: ", pad->name);
  SDL_GameControllerClose(pad->controller);
  // The pointer's offset from the start of the vector is the pad's index. The name was logged
  // earlier because this destroys it.
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

void SdlGamepads::SetAxis(Pad& pad, int axis, float value) {
  if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
  // SDL's axis order is the engine's: left x, left y, right x, right y, left trigger, right trigger.
  pad.axes[static_cast<size_t>(axis)] = value;
  const bool isTrigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  if (!isTrigger) return;
  bool& held = pad.keys[KeySlot(axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? Key::GamepadLeftTrigger
                                                                         : Key::GamepadRightTrigger)];
  // The mark depends on the current state, so this slot must keep its value between calls.
  held = held ? value >= kTriggerRelease : value >= kTriggerPress;
}

// Only changes of the union are recorded. If two pads hold GamepadA and one lets go, nothing is
// reported; the release comes when the second lets go too.
void SdlGamepads::Merge(InputState& state) {
  std::array<bool, kKeys> merged{};
  for (const Pad& pad : pads_) {
    for (size_t k = 0; k < kKeys; ++k) merged[k] = merged[k] || pad.keys[k];
  }
  for (size_t k = 0; k < kKeys; ++k) {
    if (merged[k] != merged_[k]) {
      state.Transition(static_cast<Key>(static_cast<size_t>(Key::GamepadA) + k), merged[k]);
    }
  }
  merged_ = merged;
}

bool SdlGamepads::Handle(const SDL_Event& event, InputState& state) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index in this event, but an instance id in the removal, button and
      // axis events.
      Open(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Events for a pad that is not open are dropped.
      if (Pad* pad = Find(event.cbutton.which); pad) {
        if (const Key key = FromButton(event.cbutton.button); key != Key::None) {
          pad->keys[KeySlot(key)] = event.type == SDL_CONTROLLERBUTTONDOWN;
        }
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which); pad) {
        SetAxis(*pad, event.caxis.axis, FromAxisValue(event.caxis.axis, event.caxis.value));
      }
      break;
    default:
      return false;
  }
  // Merging after a removal matters too: the closed pad no longer counts, so buttons that only it
  // held are released here.
  Merge(state);
  return true;
}

// The pads stay open and listed; only their recorded controls are cleared.
void SdlGamepads::ReleaseAll(InputState& state) {
  for (Pad& pad : pads_) {
    pad.keys = {};
    pad.axes = {};
  }
  Merge(state);
}

// FromButton yields no trigger keys, so the button loop leaves those slots alone and SetAxis
// settles them. After ReleaseAll a trigger resting at 0.45 reads as up, since it must reach the
// press mark again.
void SdlGamepads::Resync(InputState& state) {
  for (Pad& pad : pads_) {
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
      if (const Key key = FromButton(button); key != Key::None) {
        pad.keys[KeySlot(key)] =
            SDL_GameControllerGetButton(pad.controller, static_cast<SDL_GameControllerButton>(button)) != 0;
      }
    }
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
      const Sint16 value = SDL_GameControllerGetAxis(pad.controller, static_cast<SDL_GameControllerAxis>(axis));
      SetAxis(pad, axis, FromAxisValue(axis, value));
    }
  }
  Merge(state);
}

void SdlGamepads::Report(InputState& state) const {
  for (size_t a = 0; a < kAxes; ++a) {
    float strongest = 0.0f;
    for (const Pad& pad : pads_) {
      // Sizes are compared but the sign is kept: -0.8 on one pad beats 0.5 on another. On a tie
      // the pad opened first wins.
      if (std::fabs(pad.axes[a]) > std::fabs(strongest)) strongest = pad.axes[a];
    }
    state.gamepadAxes[a] = strongest;
  }
  state.gamepads.clear();
  for (const Pad& pad : pads_) state.gamepads.push_back({static_cast<int>(pad.id), pad.name});
}

}  // namespace Engine
