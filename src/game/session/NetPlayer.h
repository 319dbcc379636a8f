#pragma once
// A participant as the game sees it: a real one of the room, or a synthetic bot that each peer builds for itself.
#include <cstdint>
#include <memory>
#include <string>

#include "net/wire/Value.h"

namespace Orvane {

class NetSession;

class NetPlayer {
 public:
  /// A handle on a real participant; its properties are read live from the room.
  NetPlayer(NetSession& session, int32_t actorNumber, std::string name, bool isLocal);
  /// A synthetic bot participant (actor number 0) with its own local properties.
  NetPlayer(NetSession& session, std::string name, Net::Hashtable properties);

  int32_t actorNumber() const { return actorNumber_; }
  const std::string& name() const { return name_; }
  bool isLocal() const { return isLocal_; }
  bool isSynthetic() const { return actorNumber_ == 0; }
  /// True when this is the room's current master; never for a synthetic participant.
  bool isMasterClient() const;
  /// The current properties (empty for a real participant who has left).
  const Net::Hashtable& customProperties() const;
  /// Merges the changes and raises the player-properties notification at once; sent only for a real participant.
  /// False when a real participant's change could not be made (not in its room).
  bool SetCustomProperties(const Net::Hashtable& changes);

  /// An int property, or `fallback` when missing or not an int.
  int32_t GetInt(const std::string& key, int32_t fallback = 0) const;

 private:
  NetSession& session_;
  int32_t actorNumber_;
  std::string name_;
  bool isLocal_;
  Net::Hashtable syntheticProperties_;
};

using NetPlayerPtr = std::shared_ptr<NetPlayer>;

}  // namespace Orvane
