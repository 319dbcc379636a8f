/*
 * Connects the components of one scene object to the room. Once Awake has registered the view
 * under its id, the session can route remote calls into Deliver and state packets into Serialize.
 * Ownership is not stored here but asked of the room client each time, so it follows a change of
 * owner or master.
 */
#include "game/session/NetworkView.h"

#include "engine/core/Object.h"
#include "game/session/GameApplication.h"
#include "game/session/NetSession.h"
#include "game/session/StateStream.h"
#include "game/session/ValueConversion.h"

namespace Orvane {

NetSession& NetworkView::session() const { return static_cast<GameApplication&>(app()).net(); }

void NetworkView::Awake() {
  if (viewId == 0) return;
  registered_ = session().RegisterView(*this);
}

void NetworkView::OnDestroy() {
  // A view that was refused its id, or never had one, has no entry to give back.
  if (registered_) session().UnregisterView(*this);
}

bool NetworkView::IsMine() const { return session().client().IsMine(viewId); }

int32_t NetworkView::ownerActor() const {
  const Net::NetObject* object = session().client().FindObject(viewId);
  if (!object || object->roomOwned) return 0;
  // An owner who has left counts as 0, just like a room-owned object, and Owner turns that into
  // null.
  return session().client().FindPlayer(object->owner) ? object->owner : 0;
}

NetPlayerPtr NetworkView::Owner() const { return session().Player(ownerActor()); }

void NetworkView::RPC(const std::string& method, Net::RpcTarget target, const std::vector<Engine::Value>& args,
                      bool encrypt) {
  if (!session().client().Rpc(viewId, method, target, ValueConversion::ToNet(args), encrypt)) {
    Engine::Application::CurrentLog().Warning("RPC \"", method, "\" on view ", viewId, " was not sent (not in a room)");
  }
}

void NetworkView::Deliver(const std::string& method, const std::vector<Engine::Value>& args, int32_t sender) {
  // Keep an outer delivery's sender: a handler may send an All call, which is delivered here at once.
  const int32_t outerSender = callSender_;
  callSender_ = sender;
  bool found = false;
  for (const auto& component : object().components()) {
    if (!component->methods().Has(method)) continue;
    found = true;
    const Engine::CallStatus status = component->methods().Call(method, args);
    if (status != Engine::CallStatus::Ok) {
      session().ReportPeerFault(sender, "RPC \"" + method + "\" on " + object().name() + " (view " +
                                            std::to_string(viewId) + "): " + Engine::CallStatusName(status));
    }
    // A handler may have destroyed the object, in which case its remaining components are not
    // called. A failed call, by contrast, does not end the loop.
    if (!object().alive()) break;
  }
  if (!found) {
    session().ReportPeerFault(sender, "RPC method \"" + method + "\" not found on " + object().name() + " (view " +
                                          std::to_string(viewId) + ")");
  }
  callSender_ = outerSender;
}

// The stream decides whether observers read or write. No marker is added between them, so sender
// and receiver need the same observers in the same order.
bool NetworkView::Serialize(StateStream& stream) {
  bool any = false;
  for (const auto& component : object().components()) {
    if (auto* observer = dynamic_cast<StateObserver*>(component.get())) {
      observer->OnSerializeState(stream);
      any = true;
    }
  }
  return any;
}

}  // namespace Orvane
