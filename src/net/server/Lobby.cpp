#include "net/server/Lobby.h"

#include "net/server/Room.h"
#include "net/wire/Limits.h"
#include "net/wire/Messages.h"

namespace Net {

void Lobby::Ask(ConnectionId id) {
  members_.insert(id);
  owed_.insert(id);
}

void Lobby::Remove(ConnectionId id) {
  members_.erase(id);
  owed_.erase(id);
}

bool Lobby::TakePush(const Rooms& rooms, std::vector<ConnectionId>& to, std::span<const uint8_t>& list) {
  to.clear();
  if (!Owed()) return false;
  if (stale_) {
    Encode(rooms);
    to.assign(members_.begin(), members_.end());
  } else {
    to.assign(owed_.begin(), owed_.end());
  }
  owed_.clear();
  list = list_;
  return true;
}

void Lobby::Encode(const Rooms& rooms) {
  // A RoomList: id, count, rows. As many rooms as one message holds, oldest first; a room too large to fit
  // leaves space for the rooms after it rather than taking the whole list down.
  list_.assign({Msg::RoomList::kId, 0, 0});
  uint16_t count = 0;
  for (const auto& [serial, room] : rooms) {
    if (room->version != version_ || !room->visible) continue;
    if (count == Limits::kMaxListedRooms) break;
    const std::vector<uint8_t>& row = room->ListingBytes();
    if (row.empty() || list_.size() + row.size() > Limits::kMaxMessageBytes) continue;
    list_.insert(list_.end(), row.begin(), row.end());
    ++count;
  }
  list_[1] = static_cast<uint8_t>(count);
  list_[2] = static_cast<uint8_t>(count >> 8);
  stale_ = false;
  ++encodings_;
}

}  // namespace Net
