#include "game/session/NetSession.h"

#include <cmath>

#include "base/clock/SteadyClock.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/session/GameApplication.h"
#include "game/session/NetworkView.h"
#include "game/session/RoomCallbacks.h"
#include "game/session/StateStream.h"
#include "game/session/UnreachableTransport.h"
#include "game/session/ValueConversion.h"

namespace Orvane {

namespace {
// A creation at a position the physics cannot hold (not finite, or so far out that float steps are coarser
// than a body) is refused, so that what another peer sends never reaches Box2D unusable.
constexpr float kWorldLimit = 1e5f;

// Finiteness is tested apart from the limit because a comparison with NaN is false and would let
// it through. A coordinate of exactly 100000 passes and 100001 is refused, on either side of zero.
// The rotation only has to be finite here, since OnObjectInstantiated adjusts its length
// afterwards.
bool IsUsablePlacement(const Engine::Vec3& position, const Engine::Quat& rotation) {
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(position[i]) || std::fabs(position[i]) > kWorldLimit) return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(rotation[i])) return false;
  }
  return true;
}

// Gives the client a factory it can call even when the options carry none. The error is written
// each time the substitute runs, not when it is chosen here.
Net::TransportFactory OrUnreachable(Net::TransportFactory factory) {
  if (factory) return factory;
  return [] {
    Engine::Application::CurrentLog().Error("No room service is configured; the connection attempt fails.");
    return std::make_unique<UnreachableTransport>();
  };
}
}  // namespace

NetSession::NetSession(GameApplication& app, NetSessionOptions options) : app_(app) {
  const Base::Clock* clock = options.clock;
  if (!clock) {
    // The fallback clock has to live as long as the client that reads it: ownClock_ is declared
    // before client_, so it is destroyed after it.
    ownClock_ = std::make_unique<Base::SteadyClock>();
    clock = ownClock_.get();
  }
  client_ = std::make_unique<Net::RoomClient>(OrUnreachable(std::move(options.transport)), *clock,
                                              options.log ? *options.log : Base::Log::Silent());
  client_->SetListener(this);
}

// Detached first because views_, pendingLevel_ and peerFaults_ are destroyed before client_; a
// notification during the client's own teardown would otherwise reach members that are gone.
NetSession::~NetSession() { client_->SetListener(nullptr); }

// Resuming comes first, so messages held back during a load can be handled in the same pass that
// finds the new scene up. States go last, so they reflect what those messages changed, including
// which views this peer still controls.
void NetSession::Service() {
  ResumeAfterSceneLoad();
  client_->Service();
  WriteStates();
}

// Objects and calls that follow a scene load wait until the new scene is up, so that they land in it.
void NetSession::ResumeAfterSceneLoad() {
  // An empty name means no load is being waited for. Otherwise each pass returns here, leaving the
  // queue paused, until the current scene bears the requested name.
  if (pendingLevel_.empty() || app_.scene().name() != pendingLevel_) return;
  pendingLevel_.clear();
  client_->SetMessageQueuePaused(false);
}

void NetSession::WriteStates() {
  if (!client_->InRoom() || views_.empty() || !client_->SerializationDue()) return;
  const auto views = views_;
  for (const auto& [viewId, view] : views) {
    if (!view->isActiveAndEnabled() || !view->IsMine()) continue;
    // A stream built without data collects what the observers write. Nothing is sent for a view
    // that has no observer or whose observers wrote nothing.
    StateStream stream;
    if (view->Serialize(stream) && !stream.written().empty()) client_->SendState(viewId, stream.written());
  }
}

// Works in two passes, because a handler may create or destroy objects and so change the lists the
// first pass walks. The owner is checked again before its call, which skips a receiver whose
// object an earlier handler destroyed. Being enabled and active is checked only in the first pass,
// so a receiver switched off by an earlier handler is still called this time.
template <class F>
void NetSession::Notify(F&& f) {
  std::vector<RoomCallbacks*> receivers;
  std::vector<std::weak_ptr<Engine::Object>> owners;
  for (const auto& object : app_.scene().objects()) {
    if (!object->alive() || !object->activeInHierarchy()) continue;
    for (const auto& component : object->components()) {
      if (auto* receiver = dynamic_cast<RoomCallbacks*>(component.get()); receiver && component->enabled()) {
        receivers.push_back(receiver);
        owners.push_back(object->weak_from_this());
      }
    }
  }
  for (size_t i = 0; i < receivers.size(); ++i) {
    auto owner = owners[i].lock();
    if (owner && owner->alive()) f(*receivers[i]);
  }
}

// Builds a new handle each time, so two handles on one participant are different pointers; compare
// actor numbers instead. The name is a copy taken now, while the properties are looked up when
// asked for.
NetPlayerPtr NetSession::Handle(const Net::Player& player) {
  return std::make_shared<NetPlayer>(*this, player.actor, player.nickname, player.actor == client_->LocalActor());
}

NetPlayerPtr NetSession::LocalPlayer() { return Player(client_->LocalActor()); }

NetPlayerPtr NetSession::Player(int32_t actor) {
  // 0 stands for a synthetic participant or for no owner, as NetworkView::ownerActor returns it,
  // so it is not looked up in the room.
  if (actor == 0) return nullptr;
  const Net::Player* player = client_->FindPlayer(actor);
  return player ? Handle(*player) : nullptr;
}

std::vector<NetPlayerPtr> NetSession::RealPlayers() {
  std::vector<NetPlayerPtr> players;
  for (const Net::Player& player : client_->Players()) players.push_back(Handle(player));
  return players;
}

// Uses the same callback as OnPlayerPropertiesChanged, so components handle bots and real
// participants alike.
void NetSession::RaiseLocalPlayerPropertiesChanged(const NetPlayer& player, const Net::Hashtable& changed) {
  Notify([&](RoomCallbacks& r) { r.OnPlayerPropertiesUpdate(player, changed); });
}

Engine::Object* NetSession::Instantiate(const std::string& templateName, const Engine::Vec3& position,
                                        const Engine::Quat& rotation, const std::vector<Engine::Value>& data,
                                        bool roomOwned) {
  // Checked before the client is asked, so an unknown name is not announced to the room.
  if (!app_.templates().Has(templateName)) {
    Engine::Application::CurrentLog().Error("Cannot instantiate \"", templateName, "\": no such template.");
    return nullptr;
  }
  const int32_t viewId = client_->Instantiate(templateName, position, rotation, ValueConversion::ToNet(data),
                                              roomOwned);
  // The lookup succeeds only if OnObjectInstantiated has already run for this id and the new view
  // has registered itself. The result is therefore also null when the placement was refused there.
  NetworkView* view = viewId ? FindView(viewId) : nullptr;
  return view ? &view->object() : nullptr;
}

// Only asks the client; the scene object itself is removed in OnObjectDestroyed.
bool NetSession::Destroy(Engine::Object& object) {
  auto* view = object.GetComponent<NetworkView>();
  if (!view || !client_->IsMine(view->viewId)) return false;
  return client_->Destroy(view->viewId);
}

NetworkView* NetSession::FindView(int32_t viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second;
}

bool NetSession::RegisterView(NetworkView& view) {
  auto [it, inserted] = views_.emplace(view.viewId, &view);
  if (!inserted && it->second != &view) {
    Engine::Application::CurrentLog().Error("Two objects claim view id ", view.viewId, ": ",
                                            it->second->object().name(), " and ", view.object().name());
    return false;
  }
  return true;
}

void NetSession::UnregisterView(NetworkView& view) {
  auto it = views_.find(view.viewId);
  // The pointer is compared as well as the id, so a repeated call, or one from a view that lost
  // the id to another, leaves the other view's entry in place.
  if (it != views_.end() && it->second == &view) views_.erase(it);
}

void NetSession::OnConnected() {
  Notify([](RoomCallbacks& r) { r.OnConnectedToMaster(); });
}

void NetSession::OnJoinedLobby() {
  Notify([](RoomCallbacks& r) { r.OnJoinedLobby(); });
}

void NetSession::OnRoomListUpdated(const std::vector<Net::RoomInfo>& rooms) {
  Notify([&](RoomCallbacks& r) { r.OnRoomListUpdate(rooms); });
}

void NetSession::OnCreatedRoom() {
  Notify([](RoomCallbacks& r) { r.OnCreatedRoom(); });
}

void NetSession::OnJoinedRoom() {
  Notify([](RoomCallbacks& r) { r.OnJoinedRoom(); });
}

void NetSession::OnJoinRandomFailed(Net::ErrorCode code, const std::string& message) {
  Notify([&](RoomCallbacks& r) { r.OnJoinRandomFailed(code, message); });
}

void NetSession::OnCreateRoomFailed(Net::ErrorCode code, const std::string& message) {
  Notify([&](RoomCallbacks& r) { r.OnCreateRoomFailed(code, message); });
}

void NetSession::OnJoinRoomFailed(Net::ErrorCode code, const std::string& message) {
  Notify([&](RoomCallbacks& r) { r.OnJoinRoomFailed(code, message); });
}

void NetSession::OnPlayerJoined(const Net::Player& player) {
  const NetPlayerPtr handle = Handle(player);
  Notify([&](RoomCallbacks& r) { r.OnPlayerEnteredRoom(*handle); });
}

void NetSession::OnPlayerLeft(const Net::Player& player) {
  const NetPlayerPtr handle = Handle(player);
  Notify([&](RoomCallbacks& r) { r.OnPlayerLeftRoom(*handle); });
}

void NetSession::OnRoomPropertiesChanged(const Net::Hashtable& changed) {
  Notify([&](RoomCallbacks& r) { r.OnRoomPropertiesUpdate(changed); });
}

void NetSession::OnPlayerPropertiesChanged(const Net::Player& player, const Net::Hashtable& changed) {
  const NetPlayerPtr handle = Handle(player);
  Notify([&](RoomCallbacks& r) { r.OnPlayerPropertiesUpdate(*handle, changed); });
}

void NetSession::OnMasterSwitched(const Net::Player& newMaster) {
  const NetPlayerPtr handle = Handle(newMaster);
  Notify([&](RoomCallbacks& r) { r.OnMasterClientSwitched(*handle); });
}

void NetSession::OnLeftRoom() {
  // The wait for a level ends with the room that asked for it. Without this the queue would stay
  // paused until a scene of that name happened to come up.
  pendingLevel_.clear();
  client_->SetMessageQueuePaused(false);
  Notify([](RoomCallbacks& r) { r.OnLeftRoom(); });
}

void NetSession::OnDisconnected(Net::DisconnectCause cause) {
  Notify([&](RoomCallbacks& r) { r.OnDisconnected(cause); });
}

void NetSession::OnLoadLevel(const std::string& level) {
  if (app_.scene().name() == level) return;
  if (!app_.scenes().LoadScene(level)) return;  // unknown scene: logged by the scene manager
  // Done only after the load was accepted, so an unknown level name leaves the present scene and
  // its objects as they are.
  DestroyControlledObjects();
  pendingLevel_ = level;
  client_->SetMessageQueuePaused(true);
}

// The scene that showed them is going while this peer stays in the room; left in the room they would be
// copied into the next scene's late joiners and stand beside whatever that scene creates anew.
void NetSession::DestroyControlledObjects() {
  // The ids are gathered first because destroying an object may alter the table being walked.
  std::vector<int32_t> controlled;
  for (const auto& [viewId, object] : client_->Objects()) {
    if (client_->IsMine(viewId)) controlled.push_back(viewId);
  }
  for (int32_t viewId : controlled) client_->Destroy(viewId);
}

void NetSession::OnObjectInstantiated(const Net::NetObject& object) {
  const Engine::Vec3 position = object.position;
  Engine::Quat rotation = object.rotation;
  if (!IsUsablePlacement(position, rotation)) {
    ReportPeerFault(object.creator,
                    "networked object " + std::to_string(object.viewId) + " (\"" + object.templateName +
                        "\") placed at a position or rotation that is not usable");
    return;
  }
  rotation = glm::length(rotation) < Engine::Mathf::Epsilon ? Engine::Quat(1, 0, 0, 0) : glm::normalize(rotation);
  Engine::Scene& scene = app_.scene();
  Engine::Scene::ConstructionScope scope(scene);  // the view id is set before any component is set up
  Engine::Object* created = scene.Instantiate(object.templateName, position, rotation);
  if (!created) {
    Engine::Application::CurrentLog().Error("Networked object ", object.viewId, " names an unknown template \"",
                                 object.templateName, "\"; ignored.");
    return;
  }
  NetworkView* view = created->GetComponent<NetworkView>();
  if (!view) view = &created->AddComponent<NetworkView>();
  view->viewId = object.viewId;
  view->instantiationData = ValueConversion::ToEngine(object.data);
}

void NetSession::OnObjectDestroyed(const Net::NetObject& object) {
  if (NetworkView* view = FindView(object.viewId)) {
    // Taken out at once, so that no later call or state finds a view on its way out. The view's
    // own OnDestroy may ask again, which then changes nothing.
    UnregisterView(*view);
    app_.scene().Destroy(view->object());
  }
}

void NetSession::OnRpc(int32_t viewId, const std::string& method, const Net::ValueArray& args,
                       const Net::RpcInfo& info) {
  NetworkView* view = FindView(viewId);
  if (!view) {
    Engine::Application::CurrentLog().Warning("RPC \"", method, "\" for unknown view ", viewId, " dropped.");
    return;
  }
  view->Deliver(method, ValueConversion::ToEngine(args), info.sender);
}

void NetSession::OnState(int32_t viewId, const Net::ValueArray& data, const Net::StateInfo& info) {
  NetworkView* view = FindView(viewId);
  // For a view controlled here this peer is the source of the state, so a packet still on its way
  // when control changed hands must not overwrite it.
  if (!view || view->IsMine()) return;
  StateStream stream(data, info.timestamp, info.sender);
  view->Serialize(stream);
}

void NetSession::ReportPeerFault(int32_t sender, const std::string& what) {
  // Real time, so that the interval between log lines does not depend on how fast game time runs.
  peerFaults_.Report(sender, what, app_.time().realtimeSinceStartup);
}

void NetSession::OnRequestRefused(Net::ErrorCode code, const std::string& message) {
  Engine::Application::CurrentLog().Warning("The room service refused a request (", Net::ErrorCodeName(code),
                                            "): ", message);
}

}  // namespace Orvane
