#pragma once

#include <cstdint>
#include <deque>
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
/// The list is encoded at most once per change of the lobby, from each room's own encoded row. A push queues
/// the members it is for (every member after a change, else those who asked), each once, and they get the list
/// in that order as the server's budget for lists allows: a member that asks again before its turn keeps its
/// place, and one that changes come for while it waits gets the newest list.
class Lobby {
 public:
  using Rooms = std::map<uint64_t, std::unique_ptr<Room>>;  ///< every room of the server, oldest first

  explicit Lobby(std::string version) : version_(std::move(version)) {}

  /// `id` is owed the list from the next push, unless it waits for it already; it becomes a member if it was not
  /// one.
  void Ask(ConnectionId id);
  /// `id` is a member no longer (it joined a room or went away).
  void Remove(ConnectionId id);
  bool Empty() const { return members_.empty(); }
  /// A room of the version appeared, went, or changed its row: every member is owed the new list.
  void Changed() {
    stale_ = true;
    changed_ = true;
  }

  /// Queues those owed the list since the last push (behind those still waiting). False when nobody waits.
  bool StartPush();
  /// Whether members wait for the list.
  bool Sending() const { return !waiting_.empty(); }
  /// Takes waiting members in turn while `budget` (bytes) is above zero, each costing the list's size, and gives
  /// the list, encoded again first only if the lobby changed since it was last encoded. False when none waits.
  bool TakeReceivers(const Rooms& rooms, double& budget, std::vector<ConnectionId>& to,
                     std::span<const uint8_t>& list);
  /// Lists encoded so far.
  uint64_t Encodings() const { return encodings_; }

 private:
  void Encode(const Rooms& rooms);

  std::string version_;
  std::set<ConnectionId> members_;
  std::set<ConnectionId> asked_;   ///< owed the list from the next push
  bool changed_ = false;           ///< every member is owed the list from the next push
  std::deque<ConnectionId> queue_; ///< the order of the waiting; holds ids that went, which are skipped
  std::set<ConnectionId> waiting_; ///< queued for the list and not yet sent it
  bool stale_ = true;              ///< list_ does not show the rooms as they are
  std::vector<uint8_t> list_;
  uint64_t encodings_ = 0;
};

}  // namespace Net
