#pragma once
// The networked-object view: ties a scene object to its room object (view id, owner, instantiation data),
// sends its remote calls and streams the state of its StateObserver components.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "game/session/NetPlayer.h"
#include "net/wire/Protocol.h"

namespace Orvane {

class NetSession;
class StateStream;

class NetworkView : public Engine::Component {
 public:
  /// Set before set-up: by the session for instantiated objects, by the scene for objects placed in it
  /// (scene view ids are below Net::kMaxSceneViewId and the same on every peer).
  int32_t viewId = 0;
  std::vector<Engine::Value> instantiationData;

  void Awake() override;
  void OnDestroy() override;

  /// Controlled here: owned by the local participant, or room-owned or orphaned while this peer is master.
  bool IsMine() const;
  /// The owning participant; none for a room object or one whose owner left.
  NetPlayerPtr Owner() const;
  int32_t ownerActor() const;

  /// Sends a remote call to the named method of this object's components on the peers `target` names.
  void RPC(const std::string& method, Net::RpcTarget target, const std::vector<Engine::Value>& args = {},
           bool encrypt = false);

  /// Runs a call from actor `sender` on every component of the object that has the method. A call no
  /// component has, or with arguments of the wrong count or types, is dropped and logged as the sender's fault.
  void Deliver(const std::string& method, const std::vector<Engine::Value>& args, int32_t sender);
  /// While a call is delivered: the actor number of its sender (this peer's own for its own calls).
  int32_t callSender() const { return callSender_; }
  /// Lets every StateObserver of the object write into or read from the stream, in component order.
  /// Returns false when the object has no observer.
  bool Serialize(StateStream& stream);

 private:
  NetSession& session() const;
  bool registered_ = false;
  int32_t callSender_ = 0;
};

}  // namespace Orvane
