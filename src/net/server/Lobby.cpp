#include "net/server/Lobby.h"

#include "net/server/Room.h"
#include "net/wire/Limits.h"
#include "net/wire/Messages.h"

namespace Net {

void Lobby::Ask(ConnectionId id) {
  members_.insert(id);
  if (!waiting_.count(id)) asked_.insert(id);  // one that waits gets the list as it is when its turn comes
}

void Lobby::Remove(ConnectionId id) {
  members_.erase(id);
  asked_.erase(id);
  waiting_.erase(id);
  if (waiting_.empty()) queue_.clear();
}

bool Lobby::StartPush() {
  const std::set<ConnectionId>& owed = changed_ ? members_ : asked_;
  for (ConnectionId id : owed) {
    if (waiting_.insert(id).second) queue_.push_back(id);
  }
  asked_.clear();
  changed_ = false;
  return Sending();
}

bool Lobby::TakeReceivers(const Rooms& rooms, double& budget, std::vector<ConnectionId>& to,
                          std::span<const uint8_t>& list) {
  to.clear();
  if (!Sending()) return false;
  if (stale_) Encode(rooms);
  while (budget > 0 && !queue_.empty()) {
    const ConnectionId id = queue_.front();
    queue_.pop_front();
    if (waiting_.erase(id) == 0) continue;  // it went, or got the list from an earlier place in the queue
    to.push_back(id);
    budget -= static_cast<double>(list_.size());
  }
  if (waiting_.empty()) queue_.clear();
  list = list_;
  return !to.empty();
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
