/*
 * Wires a bare room client to itself as listener and collects the error codes of refused requests
 * for tests to count.
 */
#include "game/harness/ScriptedPeer.h"

#include <algorithm>

namespace Orvane::Testing {

ScriptedPeer::ScriptedPeer(Net::TransportFactory transport, const Base::Clock& clock, const std::string& name)
    : client_(std::move(transport), clock) {
  client_.SetListener(this);
  client_.SetLocalName(name);
}

// The refusal list is destroyed before the client, so the listener is detached first.
ScriptedPeer::~ScriptedPeer() { client_.SetListener(nullptr); }

int ScriptedPeer::RefusalsOf(Net::ErrorCode code) const {
  return static_cast<int>(std::count(refusals_.begin(), refusals_.end(), code));
}

void ScriptedPeer::OnRequestRefused(Net::ErrorCode code, const std::string&) { refusals_.push_back(code); }

}  // namespace Orvane::Testing
