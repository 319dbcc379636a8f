#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "net/transport/Transport.h"

namespace Net {

class Room;

/// The lobby of one game version: its members (connections in the lobby and in no room) and its room list.
/// The list is encoded once per change of the lobby, from each room's own encoded row, and goes to every
/// member as one packet; a member that asks again before the next push gets that push.
class Lobby {
 public:
  using Rooms = std::map<uint64_t, std::unique_ptr<Room>>;  ///< every room of the server, oldest first

  explicit Lobby(std::string version) : version_(std::move(version)) {}

  /// `id` is owed the list at the next push; it becomes a member if it was not one.
  void Ask(ConnectionId id);
  /// `id` is a member no longer (it joined a room or went away).
  void Remove(ConnectionId id);
  bool Empty() const { return members_.empty(); }
  /// A room of the version appeared, went, or changed its row: every member is owed the new list.
  void Changed() { stale_ = true; }
  /// Whether a push now would send anything.
  bool Owed() const { return !owed_.empty() || (stale_ && !members_.empty()); }

  /// What to push now: the receivers (every member after a change, else those who asked) and the list,
  /// encoded again only if the lobby changed since it was last encoded. False when nobody is owed one.
  bool TakePush(const Rooms& rooms, std::vector<ConnectionId>& to, std::span<const uint8_t>& list);
  /// Lists encoded so far.
  uint64_t Encodings() const { return encodings_; }

 private:
  void Encode(const Rooms& rooms);

  std::string version_;
  std::set<ConnectionId> members_;
  std::set<ConnectionId> owed_;
  bool stale_ = true;  ///< list_ does not show the rooms as they are
  std::vector<uint8_t> list_;
  uint64_t encodings_ = 0;
};

}  // namespace Net
