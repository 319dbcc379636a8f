/*
 * Answers for a participant from one of two sources, chosen by whether its actor number is 0. A
 * real one keeps no properties here and asks the session's room client on each call, while a
 * synthetic one reads and merges its own table.
 */
#include "game/session/NetPlayer.h"

#include "game/session/NetSession.h"

namespace Orvane {

NetPlayer::NetPlayer(NetSession& session, int32_t actorNumber, std::string name, bool isLocal)
    : session_(session), actorNumber_(actorNumber), name_(std::move(name)), isLocal_(isLocal) {}

NetPlayer::NetPlayer(NetSession& session, std::string name, Net::Hashtable properties)
    : session_(session), actorNumber_(0), name_(std::move(name)), isLocal_(false),
      syntheticProperties_(std::move(properties)) {}

bool NetPlayer::isMasterClient() const {
  return !isSynthetic() && session_.client().InRoom() && session_.client().MasterActor() == actorNumber_;
}

const Net::Hashtable& NetPlayer::customProperties() const {
  if (isSynthetic()) return syntheticProperties_;
  static const Net::Hashtable kNone;
  const Net::Player* player = session_.client().FindPlayer(actorNumber_);
  return player ? player->props : kNone;
}

bool NetPlayer::SetCustomProperties(const Net::Hashtable& changes) {
  if (!isSynthetic()) return session_.client().SetPlayerProperties(actorNumber_, changes);
  // Merged before the notification, so a receiver that reads the properties back already finds the
  // new values.
  Net::MergeProperties(syntheticProperties_, changes);
  session_.RaiseLocalPlayerPropertiesChanged(*this, changes);
  return true;
}

int32_t NetPlayer::GetInt(const std::string& key, int32_t fallback) const {
  const int32_t* value = Net::FindAs<int32_t>(customProperties(), key);
  return value ? *value : fallback;
}

}  // namespace Orvane
