// A lobby's queue for its room list on its own: who gets the list, in what order, for how much of the budget.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/server/Lobby.h"
#include "net/server/Room.h"

using namespace Net;
using ::testing::ElementsAre;

namespace {

struct OneRoomLobby {
  OneRoomLobby() {
    RoomOptions options;
    options.props = {{"title", Value(std::string("first"))}};
    options.lobbyKeys = {"title"};
    auto room = std::make_unique<Room>(1, "0.1", "r", options);
    room->AddMember(100, "host", {});
    rooms[1] = std::move(room);
  }
  /// The members the budget lets through now.
  std::vector<ConnectionId> Take(double& budget) {
    std::vector<ConnectionId> to;
    lobby.TakeReceivers(rooms, budget, to, list);
    return to;
  }
  Lobby::Rooms rooms;
  Lobby lobby{"0.1"};
  std::span<const uint8_t> list;
};

}  // namespace

TEST(LobbyQueue, MembersGetTheListInTurnEachOnceAsTheBudgetAllows) {
  OneRoomLobby l;
  for (ConnectionId id : {1, 2, 3, 4, 5}) l.lobby.Ask(id);
  ASSERT_TRUE(l.lobby.StartPush());
  double budget = 1;  // any budget above zero lets one list out, whatever its size
  EXPECT_THAT(l.Take(budget), ElementsAre(1));
  const double size = static_cast<double>(l.list.size());
  ASSERT_GT(size, 3);
  EXPECT_DOUBLE_EQ(budget, 1 - size);

  l.lobby.Ask(2);     // asks again while it waits: keeps its place, gets one list
  l.lobby.Ask(1);     // asks again after its list: owed one from the next push
  l.lobby.Remove(3);  // went into a room
  budget = 1.5 * size;
  EXPECT_THAT(l.Take(budget), ElementsAre(2, 4));
  budget = 10 * size;
  EXPECT_THAT(l.Take(budget), ElementsAre(5));
  EXPECT_FALSE(l.lobby.Sending());
  EXPECT_DOUBLE_EQ(budget, 9 * size);

  // Nothing changed: only the one who asked is queued, and the list is not encoded again.
  ASSERT_TRUE(l.lobby.StartPush());
  EXPECT_THAT(l.Take(budget), ElementsAre(1));
  EXPECT_EQ(l.lobby.Encodings(), 1u);
  EXPECT_FALSE(l.lobby.StartPush());

  // A change queues every member, and the next list taken is encoded afresh.
  l.lobby.Changed();
  ASSERT_TRUE(l.lobby.StartPush());
  EXPECT_THAT(l.Take(budget), ElementsAre(1, 2, 4, 5));
  EXPECT_EQ(l.lobby.Encodings(), 2u);
}

TEST(LobbyQueue, AChangeWhileMembersWaitGivesTheRestTheNewListAndTheServedTheirTurnNext) {
  OneRoomLobby l;
  for (ConnectionId id : {1, 2, 3}) l.lobby.Ask(id);
  l.lobby.StartPush();
  double budget = 1;
  EXPECT_THAT(l.Take(budget), ElementsAre(1));
  const std::vector<uint8_t> first(l.list.begin(), l.list.end());

  l.rooms.at(1)->props["title"] = Value(std::string("renamed"));
  l.rooms.at(1)->ListingChanged();
  l.lobby.Changed();
  budget = 1;
  EXPECT_THAT(l.Take(budget), ElementsAre(2));  // still its turn from the first push, with the new list
  EXPECT_NE(std::vector<uint8_t>(l.list.begin(), l.list.end()), first);
  EXPECT_EQ(l.lobby.Encodings(), 2u);

  // The next push queues 1 (served the old list) behind 3 (still waiting); 2 had the new one, but a change
  // owes everyone: it comes last.
  l.lobby.StartPush();
  budget = 100 * static_cast<double>(l.list.size());
  EXPECT_THAT(l.Take(budget), ElementsAre(3, 1, 2));
  EXPECT_EQ(l.lobby.Encodings(), 2u);
}
