/*
 * Checks, shows and gives away one networked item pickup. Awake resolves the creation data into an
 * item and a point, and the later steps depend on the outcome kept in usable_. A combatant's touch
 * closes the pickup locally on the peer that sees it, but the master alone sends the calls that
 * hand over the item and report the point empty, then destroys the object. Subclasses supply the
 * item lists, the call name and the look through virtual methods.
 */
#include "game/match/ItemPickup.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/ItemSpawner.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/Tags.h"

namespace Orvane {

namespace {

NetSession& Session(const Engine::Component& component) {
  return static_cast<GameApplication&>(component.app()).net();
}

}  // namespace

void ItemPickup::Awake() {
  RegisterMethod(MatchProtocol::kPicked, &ItemPickup::Picked);
  gm = GameManager::instance();
  // gm has to be set first, since the check reads the shown map through it.
  usable_ = TakeCreationData();
  if (!usable_) allowPickup = false;
  if (usable_ && itemGraphic) ShowItem(*itemGraphic);
}

bool ItemPickup::TakeCreationData() {
  const NetworkView* view = object().GetComponent<NetworkView>();
  if (!view) return false;
  data = view->instantiationData;
  // Returns false so that each check can report and leave in one statement.
  const auto refuse = [&](const std::string& why) {
    Session(*this).ReportPeerFault(view->ownerActor(), std::string(kind()) + " pickup (view " +
                                                           std::to_string(view->viewId) + ") refused: " + why);
    return false;
  };
  // Only the master spawns pickups; one whose creator is still here and is not the master is someone else's.
  const int32_t creator = view->ownerActor();
  if (creator != 0 && creator != Session(*this).client().MasterActor()) return refuse("not created by the master");
  int32_t values[3] = {0, 0, 0};
  // The size test comes first, so that short-circuiting keeps the three elements from being read
  // out of range.
  if (data.size() != 3 || !Engine::ValueAs(data[0], values[0]) || !Engine::ValueAs(data[1], values[1]) ||
      !Engine::ValueAs(data[2], values[2])) {
    return refuse("its creation data is not three ints");
  }
  const GameMap* map = gm ? gm->ChosenMap() : nullptr;
  if (!map) return refuse("no map is shown");
  // {4, -1, 2} means item 4 of the map's list at point 2; {4, 2, 2} means the fixed item of point
  // 2, and then the 4 does not choose the name.
  const auto [index, fixed, point] = values;
  if (point < 0 || point >= PointCount(*map)) return refuse("no spawn point " + std::to_string(point));
  if (fixed != -1) {
    if (fixed < 0 || fixed >= PointCount(*map) || FixedItem(*map, fixed).empty()) {
      return refuse("point " + std::to_string(fixed) + " has no fixed item");
    }
    itemHandled = FixedItem(*map, fixed);
  } else {
    const std::vector<std::string>& items = Items(*map);
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return refuse("no item " + std::to_string(index));
    itemHandled = items[static_cast<size_t>(index)];
  }
  // Stored only after the checks have passed, so a refused pickup keeps -1 in all three.
  itemIndex_ = index;
  fixedPoint_ = fixed;
  point_ = point;
  return true;
}

void ItemPickup::Update() {
  if (itemGraphic && itemGraphic->object().activeSelf() != allowPickup) itemGraphic->object().SetActive(allowPickup);
}

void ItemPickup::OnTriggerEnter2D(Engine::Collider2D& other) {
  if (!allowPickup || !usable_ || !other.object().CompareTag(Tags::kPlayer)) return;
  auto* combatant = other.object().GetComponent<PlayerController>();
  if (!combatant) return;
  // Closed before anything is sent, so a second touch before the object goes away returns at the
  // top and does not give the item twice.
  allowPickup = false;
  const std::string effect = PickUpEffect();
  if (!effect.empty() && app().templates().Has(effect)) {
    scene().Instantiate(effect, transform().position(), Engine::Quat(1, 0, 0, 0));
  }
  NetSession& session = Session(*this);
  if (!session.client().IsMaster()) return;
  // The master hands the item over through the service, so that it applies it in the service's order too.
  if (auto* receiver = combatant->object().GetComponent<NetworkView>()) {
    receiver->RPC(GiveCall(), Net::RpcTarget::AllViaServer, {int32_t{itemIndex_}, int32_t{fixedPoint_}});
  }
  // Sent before Destroy because the call goes through this object's own view.
  if (auto* view = object().GetComponent<NetworkView>()) view->RPC(MatchProtocol::kPicked, Net::RpcTarget::All);
  session.Destroy(object());
}

void ItemPickup::Picked() {
  const NetworkView* view = object().GetComponent<NetworkView>();
  NetSession& session = Session(*this);
  if (view && view->callSender() != session.client().MasterActor()) {
    session.ReportPeerFault(view->callSender(), "\"Picked\" on a pickup from a peer that is not the master");
    return;
  }
  // A refused pickup has no valid point to report.
  if (usable_ && gm && gm->itemSpawner) PointEmptied(*gm->itemSpawner, point_);
}

}  // namespace Orvane
