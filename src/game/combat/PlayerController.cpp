#include "game/combat/PlayerController.h"

#include "engine/core/Object.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"
#include "game/session/NetworkView.h"

namespace Orvane {

NetworkView* PlayerController::view() const { return object().GetComponent<NetworkView>(); }

void PlayerController::Awake() {
  gm = GameManager::instance();
  if (gm) gm->AddPlayerController(*this);
  if (!isBot()) return;
  const NetworkView* netView = view();
  int32_t bot = -1;
  if (!netView->instantiationData.empty() && Engine::ValueAs(netView->instantiationData[0], bot)) botId = bot;
}

// The manager may already be gone when the whole scene is torn down.
void PlayerController::OnDestroy() {
  if (gm && GameManager::instance() == gm) gm->RemovePlayerController(*this);
}

bool PlayerController::isBot() const {
  const NetworkView* netView = view();
  if (!netView) return false;
  const Net::NetObject* netObject = static_cast<GameApplication&>(app()).net().client().FindObject(netView->viewId);
  return netObject && netObject->roomOwned;
}

NetPlayerPtr PlayerController::GetOwner() const {
  if (!isBot()) {
    const NetworkView* netView = view();
    return netView ? netView->Owner() : nullptr;
  }
  if (!gm || botId < 0 || static_cast<size_t>(botId) >= gm->bots.size()) return nullptr;
  return gm->bots[static_cast<size_t>(botId)];
}

bool PlayerController::IsPlayerOurs() const {
  const NetPlayerPtr owner = GetOwner();
  return owner && owner->isLocal();
}

void PlayerController::OnSerializeState(StateStream& stream) {
  if (stream.isWriting()) {
    const Engine::Vec3 position = transform().position();
    stream.SendNext(Engine::Vec2(position.x, position.y));
    return;
  }
  Engine::Vec2 position(0.0f);
  if (stream.ReceiveNext(position)) transform().SetPosition({position.x, position.y, transform().position().z});
}

}  // namespace Orvane
