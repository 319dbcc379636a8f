#include "game/harness/ScriptedPeer.h"

#include <algorithm>

#include "net/transport/LoopbackNetwork.h"

namespace Orvane::Testing {

ScriptedPeer::ScriptedPeer(Net::LoopbackNetwork& network, const std::string& name)
    : client_(network.ClientFactory(), network.Clock()) {
  client_.SetListener(this);
  client_.SetLocalName(name);
}

ScriptedPeer::~ScriptedPeer() { client_.SetListener(nullptr); }

int ScriptedPeer::RefusalsOf(Net::ErrorCode code) const {
  return static_cast<int>(std::count(refusals_.begin(), refusals_.end(), code));
}

void ScriptedPeer::OnRequestRefused(Net::ErrorCode code, const std::string&) { refusals_.push_back(code); }

}  // namespace Orvane::Testing
