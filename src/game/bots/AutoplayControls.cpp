#include "game/bots/AutoplayControls.h"

#include "engine/core/Object.h"
#include "game/bots/AIController.h"
#include "game/bots/BotTemplates.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"

namespace Orvane {

const PlayerController* AutoplayControls::driven() const {
  const std::shared_ptr<Engine::Object> object = drivenObject_.lock();
  return object && object->alive() ? driven_ : nullptr;
}

// Runs before the combatants (made later in the scene), so they read these controls in the frame they appear.
void AutoplayControls::Update() {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  gm->controlsManager = this;
  PlayerController* own = gm->ourPlayer;
  if (!own || !own->ai || own == driven()) return;
  const BotTemplates& templates = BotTemplates::Default();
  if (const BotTemplate* settings = templates.Find(templates.autoplay)) own->ai->ApplyTemplate(*settings);
  own->ai->SetEnabled(true);
  driven_ = own;
  drivenObject_ = own->object().weak_from_this();
}

PlayerInput AutoplayControls::Read() const {
  PlayerInput input;
  const PlayerController* own = driven();
  if (!own) return input;
  input.horizontal = input.horizontalRaw = own->xInput;
  input.vertical = input.verticalRaw = own->yInput;
  input.shootingplayer = own->shooting;
  input.aimPoint = Engine::Vec2(own->nMousePos);
  // The same aim as a stick, for a match that plays with touch controls.
  const Engine::Vec3 eyes = own->weaponHandler ? own->weaponHandler->position() : own->transform().position();
  const Engine::Vec2 stick = Engine::Mathf::Normalize(Engine::Vec2(own->nMousePos - eyes));
  input.aimX = stick.x;
  input.aimY = stick.y;
  return input;
}

}  // namespace Orvane
