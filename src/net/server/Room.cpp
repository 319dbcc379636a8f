/*
 * Keeps the state of one room and answers questions about it: who controls a view, whom to tell,
 * what a joiner is replayed and what the lobby shows. It sends nothing itself; callers change the
 * room, then ask for receivers and sizes. Much of the state is public, so whoever changes
 * something shown in the lobby row must call ListingChanged, or the cached row goes stale.
 */
#include "net/server/Room.h"

#include <algorithm>

#include "net/wire/Fields.h"
#include "net/wire/Messages.h"

namespace Net {

Room::Room(uint64_t serial_, std::string version_, std::string name_, const RoomOptions& options)
    : serial(serial_),
      version(std::move(version_)),
      name(std::move(name_)),
      maxPlayers(options.maxPlayers),
      open(options.open),
      visible(options.visible),
      cleanupOnLeave(options.cleanupOnLeave),
      props(options.props),
      lobbyKeys(options.lobbyKeys),
      masterOnlyKeys(options.masterOnlyKeys),
      selfOnlyPlayerKeys(options.selfOnlyPlayerKeys) {}

int32_t Room::AddMember(ConnectionId connection, std::string nickname, Hashtable playerProps) {
  // Numbers only go up, so a later joiner does not get the number of an actor that left. They
  // start at 1, which leaves 0 free to mean nobody.
  const int32_t actor = nextActor_++;
  members.emplace(actor, Member{connection, PlayerInfo{actor, std::move(nickname), std::move(playerProps)}});
  if (master == 0) master = actor;
  return actor;
}

bool Room::RemoveMember(int32_t actor) {
  members.erase(actor);
  if (actor != master) return false;
  // The leaver is already erased, so the map's first key is the lowest actor that remains: with 1,
  // 3 and 5 in the room and master 1 leaving, 3 takes over. After the last member, master is 0 and
  // the result false.
  master = members.empty() ? 0 : members.begin()->first;
  return master != 0;
}

Room::Member* Room::FindMember(int32_t actor) {
  auto it = members.find(actor);
  return it == members.end() ? nullptr : &it->second;
}

int32_t Room::ControllerOf(int32_t viewId) const {
  // Scene views have no entry in objects. Ids of zero or less end here too, so callers rule those
  // out first.
  if (viewId <= kMaxSceneViewId) return master;
  auto it = objects.find(viewId);
  if (it == objects.end()) return 0;
  const int32_t owner = it->second.owner;
  // A room object has owner 0, and an owner that left is not in members; both cases fall to the
  // master.
  return owner != 0 && members.count(owner) ? owner : master;
}

void Room::OrphanObjectsOf(int32_t actor) {
  for (auto& [id, object] : objects) {
    if (object.owner == actor) object.owner = 0;
  }
}

void Room::RemoveObject(int32_t viewId) {
  objects.erase(viewId);
  std::erase_if(buffer, [this, viewId](const BufferEntry& entry) {
    const auto* id = std::get_if<int32_t>(&entry.what);
    const bool about = id ? *id == viewId : std::get<BufferedCall>(entry.what).viewId == viewId;
    // Subtracted as the entry is erased, so that BufferHasRoomFor sees the freed space.
    if (about) bufferBytes_ -= entry.bytes;
    return about;
  });
}

void Room::AddToBuffer(std::variant<int32_t, BufferedCall> what, size_t bytes) {
  buffer.push_back(BufferEntry{std::move(what), bytes});
  bufferBytes_ += bytes;
}

std::vector<int32_t> Room::ObjectsOwnedBy(int32_t actor) const {
  std::vector<int32_t> ids;
  for (const auto& [id, object] : objects) {
    if (object.owner == actor && !object.roomOwned) ids.push_back(id);
  }
  return ids;
}

void Room::Receivers(int32_t exceptActor, std::vector<ConnectionId>& out) const {
  out.clear();
  for (const auto& [actor, member] : members) {
    if (actor != exceptActor) out.push_back(member.connection);
  }
}

bool Room::IsListedKey(std::string_view key) const {
  return std::find(lobbyKeys.begin(), lobbyKeys.end(), key) != lobbyKeys.end();
}

namespace {

const std::string* FirstCovered(const KeyList& keys, const Hashtable& changes) {
  if (keys.Empty()) return nullptr;
  for (const auto& [key, value] : changes) {
    if (keys.Covers(key)) return &key;
  }
  return nullptr;
}

}  // namespace

const std::string* Room::ProtectedRoomKey(int32_t writer, const Hashtable& changes) const {
  return writer == master ? nullptr : FirstCovered(masterOnlyKeys, changes);
}

const std::string* Room::ProtectedPlayerKey(int32_t writer, int32_t target, const Hashtable& changes) const {
  return writer == target ? nullptr : FirstCovered(selfOnlyPlayerKeys, changes);
}

RoomInfo Room::Listing() const {
  RoomInfo info;
  info.name = name;
  for (const auto& key : lobbyKeys) {
    auto it = props.find(key);
    if (it != props.end()) info.props.emplace(key, it->second);
  }
  info.playerCount = static_cast<int32_t>(members.size());
  info.maxPlayers = maxPlayers;
  info.open = open;
  info.visible = visible;
  return info;
}

std::optional<size_t> Room::JoinedBytes() const {
  // The fields of Msg::JoinedRoom in table order, written from the room as it is (no copy of its state).
  Writer w;
  w.U8(Msg::JoinedRoom::kId);
  Field::Name::Write(w, name);
  w.I32(nextActor_);
  // In an empty room the joiner becomes master, so its coming number stands in both places.
  w.I32(master != 0 ? master : nextActor_);
  w.U8(maxPlayers);
  w.Bool(open);
  w.Bool(visible);
  Field::Props::Write(w, props);
  w.Count(members.size(), Limits::kMaxPlayersListed, "player list");
  for (const auto& [actor, member] : members) Field::Player::Write(w, member.info);
  Field::Name::Write(w, level);
  w.Bool(false);
  if (!w.Ok() || w.Written() > Limits::kMaxMessageBytes) return std::nullopt;
  return w.Written();
}

const std::vector<uint8_t>& Room::ListingBytes() const {
  if (listingStale_) {
    listing_.clear();
    Writer w(listing_);
    Field::Rooms::WriteListing(w, Listing());
    // A failed row is kept as empty and still marked fresh: it is not tried again until
    // ListingChanged, and the lobby skips it.
    if (!w.Ok()) listing_.clear();
    listingStale_ = false;
  }
  return listing_;
}

std::vector<PlayerInfo> Room::PlayerList() const {
  std::vector<PlayerInfo> list;
  list.reserve(members.size());
  for (const auto& [actor, member] : members) list.push_back(member.info);
  return list;
}

}  // namespace Net
