/*
 * Fills one PlayerInput record from the engine's named axes, buttons and keys. Read passes the
 * application's input to the static FromNamedInput, which keeps no state between frames.
 */
#include "game/combat/NamedInputControls.h"

#include "engine/core/Application.h"
#include "engine/input/Input.h"

namespace Orvane {

PlayerInput NamedInputControls::Read() const { return FromNamedInput(app().input()); }

PlayerInput NamedInputControls::FromNamedInput(const Engine::Input& input) {
  PlayerInput read;
  read.horizontal = input.GetAxis("Horizontal");
  read.vertical = input.GetAxis("Vertical");
  read.horizontalRaw = input.GetAxisRaw("Horizontal");
  read.verticalRaw = input.GetAxisRaw("Vertical");
  read.jump = input.GetButton("Jump");
  // Held, so fire lasts while the button is down; the GetButtonDown and GetKeyDown reads below
  // report the press alone, or one press would repeat its action every frame.
  read.shootingplayer = input.GetButton("Fire1");
  read.pointer = input.pointerPosition();
  read.meleePressed = input.GetButtonDown("Fire2");
  read.grenadePressed = input.GetButtonDown("Fire3");
  read.healthKitPressed = input.GetKeyDown(Engine::Key::H);
  read.emotePressed = {input.GetKeyDown(Engine::Key::Alpha1), input.GetKeyDown(Engine::Key::Alpha2),
                       input.GetKeyDown(Engine::Key::Alpha3)};
  return read;
}

}  // namespace Orvane
