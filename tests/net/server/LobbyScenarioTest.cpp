// The lobby's room list costs the server one encoding per change, whatever the lobby's size, on the loopback
// network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/support/LoopbackHarness.h"

using namespace Net;
using namespace NetTest;

namespace {

RoomOptions Listed() {
  RoomOptions o;
  o.props = {{"map", Value(int32_t{0})}};
  o.lobbyKeys = {"map"};
  return o;
}

size_t ListsSeen(const Peer& p) {
  return static_cast<size_t>(std::count_if(p.events.lines.begin(), p.events.lines.end(),
                                           [](const std::string& line) { return line.starts_with("roomList"); }));
}

}  // namespace

TEST(Lobby, HundredsOfMembersGetOneListEncodedOncePerChange) {
  LoopbackHarness h;
  for (int i = 0; i < 10; ++i) h.Creator("Host" + std::to_string(i), "r" + std::to_string(i), Listed());
  std::vector<Peer*> members;
  for (int i = 0; i < 300; ++i) members.push_back(&h.Connect("M" + std::to_string(i), "0.1", true));
  Peer& writer = h.Joiner("W", "r3");
  h.Run(1.0);
  for (Peer* m : members) {
    ASSERT_EQ(m->client->RoomList().size(), 10u);
    m->events.Take();
  }
  const uint64_t encodedBefore = h.Server().Stats().roomListsEncoded;

  // A room member rewrites a listed property five times a second for four seconds.
  constexpr int kChanges = 20;
  for (int i = 1; i <= kChanges; ++i) {
    writer.client->SetRoomProperties({{"map", Value(int32_t{i})}});
    h.Run(0.2);
  }
  h.Run(0.5);
  const uint64_t encoded = h.Server().Stats().roomListsEncoded - encodedBefore;
  EXPECT_GE(encoded, 15u);  // pushes are at most four a second: nearly every change is one
  EXPECT_LE(encoded, static_cast<uint64_t>(kChanges));
  for (Peer* m : members) {
    ASSERT_EQ(ListsSeen(*m), encoded) << m->client->LocalName() << " got other pushes than everyone";
    EXPECT_EQ(m->client->RoomList()[3].props.at("map"), Value(int32_t{kChanges}));
  }
}

TEST(Lobby, AMemberAskingAgainAndAgainGetsThePushesOnly) {
  LoopbackHarness h;
  h.Creator("Host", "r", Listed());
  Peer& asker = h.Connect("A", "0.1", true);
  h.Run(1.0);
  asker.events.Take();
  const uint64_t encodedBefore = h.Server().Stats().roomListsEncoded;
  // A thousand a second for a fifth of a second (within the request budget's burst).
  for (int frame = 0; frame < 20; ++frame) {
    for (int i = 0; i < 10; ++i) asker.client->JoinLobby();
    h.Run(LoopbackHarness::kFrame);
  }
  h.Run(0.3);
  // The lobby did not change: the list it has is sent again, at most once per push interval.
  EXPECT_EQ(h.Server().Stats().roomListsEncoded, encodedBefore);
  EXPECT_EQ(std::count(asker.events.lines.begin(), asker.events.lines.end(), "joinedLobby"), 200);
  EXPECT_GE(ListsSeen(asker), 1u);
  EXPECT_LE(ListsSeen(asker), 3u);
  ASSERT_EQ(asker.client->RoomList().size(), 1u);
}

TEST(Lobby, AListAskedForInAQuietLobbyComesInTheSamePass) {
  LoopbackHarness h;
  h.Creator("Host", "r", Listed());
  h.Run(1.0);
  Peer& late = h.Connect("L");
  late.client->JoinLobby();
  h.Run(LoopbackHarness::kFrame);
  EXPECT_THAT(late.events.lines, ::testing::IsSupersetOf({"joinedLobby", "roomList 1"}));
}
