#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/RoomTypes.h"
#include "net/server/KeyList.h"
#include "net/transport/Transport.h"
#include "net/wire/Limits.h"
#include "net/wire/Records.h"

namespace Net {

/// One room of the server: members, properties, networked objects and the buffer replayed to joiners.
class Room {
 public:
  struct Member {
    ConnectionId connection;
    PlayerInfo info;
  };
  /// A buffered remote call; sealed calls are kept open and sealed again for each joiner.
  struct BufferedCall {
    int32_t sender;
    int32_t viewId;
    std::string method;
    ValueArray args;
    bool encrypted;
    double serverTime;
  };
  /// What a joiner gets after the room itself, in the order it happened: an instantiation (by view id,
  /// read from `objects` as it is now) or a buffered call, with the size of the event it is replayed as.
  struct BufferEntry {
    std::variant<int32_t, BufferedCall> what;
    size_t bytes;
  };
  /// Bounds of the buffer, so that what a room keeps and what one join replays stay bounded whatever its
  /// members send (each entry may be nearly a whole message).
  static constexpr size_t kMaxBufferEntries = 1024;
  static constexpr size_t kMaxBufferBytes = 1 << 20;

  Room(uint64_t serial, std::string version, std::string name, const RoomOptions& options);

  /// Adds a participant with the next actor number; the first one becomes master.
  int32_t AddMember(ConnectionId connection, std::string nickname, Hashtable props);
  /// Removes a participant. If it was master, the lowest remaining actor number becomes master; the
  /// result is then true.
  bool RemoveMember(int32_t actor);
  Member* FindMember(int32_t actor);
  bool Empty() const { return members.empty(); }
  /// At its maximum; a room without one still holds no more players than one JoinedRoom can list.
  bool Full() const { return members.size() >= (maxPlayers != 0 ? maxPlayers : Limits::kMaxPlayersListed); }
  /// The actor number the next participant gets.
  int32_t NextActor() const { return nextActor_; }

  /// The participant that may stream, destroy and (for room objects) act for `viewId`: its owner while
  /// the owner is a member, else the master. 0 for an unknown instantiated view.
  int32_t ControllerOf(int32_t viewId) const;
  /// Objects owned by `actor` become orphans (controlled by the master from now on).
  void OrphanObjectsOf(int32_t actor);
  /// Removes an object and every buffered entry about it.
  void RemoveObject(int32_t viewId);
  /// Whether the buffer takes one more entry of `bytes`.
  bool BufferHasRoomFor(size_t bytes) const {
    return buffer.size() < kMaxBufferEntries && bufferBytes_ + bytes <= kMaxBufferBytes;
  }
  void AddToBuffer(std::variant<int32_t, BufferedCall> what, size_t bytes);
  size_t BufferBytes() const { return bufferBytes_; }
  /// View ids of objects owned by `actor` that are not room objects.
  std::vector<int32_t> ObjectsOwnedBy(int32_t actor) const;

  /// Connections of every member except `exceptActor` (0: everyone).
  void Receivers(int32_t exceptActor, std::vector<ConnectionId>& out) const;
  RoomInfo Listing() const;
  /// Bytes of the JoinedRoom a joiner would get now, before it is added (counted, not encoded); nullopt
  /// when it would not encode (beyond the wire's limits).
  std::optional<size_t> JoinedBytes() const;
  /// The room's row of the lobby's room list, encoded; kept until ListingChanged(). Empty when the row
  /// would not encode (its listed properties beyond the limits).
  const std::vector<uint8_t>& ListingBytes() const;
  /// The member count, the flags or a listed property changed: the row is encoded again when next asked for.
  void ListingChanged() { listingStale_ = true; }
  std::vector<PlayerInfo> PlayerList() const;
  bool IsListedKey(std::string_view key) const;
  /// The first key of `changes` that `writer` may not write into the room's properties, or null.
  const std::string* ProtectedRoomKey(int32_t writer, const Hashtable& changes) const;
  /// The first key of `changes` that `writer` may not write into participant `target`'s properties, or null.
  const std::string* ProtectedPlayerKey(int32_t writer, int32_t target, const Hashtable& changes) const;

  uint64_t serial;  ///< creation order (random join prefers older rooms)
  std::string version;
  std::string name;
  uint8_t maxPlayers;
  bool open;
  bool visible;
  bool cleanupOnLeave;
  Hashtable props;
  std::vector<std::string> lobbyKeys;
  KeyList masterOnlyKeys;
  KeyList selfOnlyPlayerKeys;
  std::string level;
  int32_t master = 0;
  std::map<int32_t, Member> members;  ///< by actor number
  std::map<int32_t, NetObject> objects;
  std::vector<BufferEntry> buffer;

 private:
  int32_t nextActor_ = 1;
  size_t bufferBytes_ = 0;
  mutable std::vector<uint8_t> listing_;
  mutable bool listingStale_ = true;
};

}  // namespace Net
