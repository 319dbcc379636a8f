#pragma once
// A peer that is not the game: its own room client on the harness's network, driven by the test, writing
// whatever it likes (as a hostile or foreign client would). It records what the service refused.
#include <string>
#include <vector>

#include "net/client/RoomClient.h"
#include "net/client/RoomClientListener.h"

namespace Orvane::Testing {

class ScriptedPeer : public Net::RoomClientListener {
 public:
  ScriptedPeer(Net::TransportFactory transport, const Base::Clock& clock, const std::string& name);
  ~ScriptedPeer() override;

  Net::RoomClient& client() { return client_; }
  /// The error codes of the requests the service refused, in order.
  const std::vector<Net::ErrorCode>& refusals() const { return refusals_; }
  int RefusalsOf(Net::ErrorCode code) const;

  void OnRequestRefused(Net::ErrorCode code, const std::string& message) override;

 private:
  Net::RoomClient client_;
  std::vector<Net::ErrorCode> refusals_;
};

}  // namespace Orvane::Testing
