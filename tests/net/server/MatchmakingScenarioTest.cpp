// Connection, lobby, random join, creation and joining by name, on the loopback network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/support/LoopbackHarness.h"

using namespace Net;
using namespace NetTest;
using ::testing::ElementsAre;

namespace {

// Three properties are set but only "isInMatchmaking" is listed for the lobby. A random join can
// still filter on "map", because the server matches against all the room's properties.
RoomOptions QuickMatch(int32_t map, uint8_t maxPlayers = 4) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.props = {{"started", Value(false)}, {"map", Value(map)}, {"isInMatchmaking", Value(true)}};
  o.lobbyKeys = {"isInMatchmaking"};
  return o;
}

// Keeps the order in which the client lists its players, which the tests compare along with the
// numbers.
std::vector<int32_t> Actors(const RoomClient& c) {
  std::vector<int32_t> actors;
  for (const auto& p : c.Players()) actors.push_back(p.actor);
  return actors;
}

}  // namespace

TEST(Matchmaking, GameVersionsNeverMeet) {
  LoopbackHarness h;
  h.Creator("Ann", "arena", QuickMatch(0));
  // Ann's room belongs to version "0.1", so of the two lobby members only Bo may see it.
  Peer& other = h.Connect("Old", "0.0", true);
  Peer& same = h.Connect("Bo", "0.1", true);
  h.Run(0.5);
  EXPECT_TRUE(other.client->RoomList().empty());
  ASSERT_EQ(same.client->RoomList().size(), 1u);
  EXPECT_EQ(same.client->RoomList()[0].name, "arena");

  other.client->JoinRoom("arena");
  // The first refusal has to be in before the second request goes out; that fixes which error code
  // belongs to which request.
  h.RunUntil([&] { return !other.events.refusals.empty(); });
  other.client->JoinRandomRoom();
  h.RunUntil([&] { return other.events.refusals.size() == 2; });
  EXPECT_THAT(other.events.refusals, ElementsAre(ErrorCode::RoomNotFound, ErrorCode::NoMatchingRoom));
  // The same name is free in the other version.
  other.client->CreateRoom("arena", {});
  EXPECT_TRUE(h.RunUntil([&] { return other.client->InRoom(); }));
}

TEST(Matchmaking, RandomJoinFiltersOnExpectedPropertiesAndMaximum) {
  // Each case is tried against a single room with map 1 and a maximum of 4 players. An expected
  // maximum of 0 means no constraint, as the first case shows by joining. Values must agree in
  // type too: the double 1.0 does not match the int32 1.
  struct Case {
    const char* name;
    Hashtable expected;
    uint8_t expectedMax;
    bool joins;
  } cases[] = {
      {"same map", {{"map", Value(int32_t{1})}, {"isInMatchmaking", Value(true)}}, 0, true},
      {"other map", {{"map", Value(int32_t{0})}, {"isInMatchmaking", Value(true)}}, 0, false},
      {"same value, other type", {{"map", Value(1.0)}}, 0, false},
      {"missing key", {{"customAllowBots", Value(true)}}, 0, false},
      {"no constraint", {}, 0, true},
      {"matching maximum", {}, 4, true},
      {"other maximum", {}, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh harness per case leaves exactly one room to find, with no seeker from an earlier
    // case in it.
    LoopbackHarness h;
    h.Creator("Ann", "", QuickMatch(1, 4));
    Peer& seeker = h.Connect("Bo");
    seeker.client->JoinRandomRoom(c.expected, c.expectedMax);
    // Ends on either outcome, so a case that goes the wrong way fails on the check below instead
    // of waiting out the limit.
    h.RunUntil([&] { return seeker.client->InRoom() || !seeker.events.refusals.empty(); });
    EXPECT_EQ(seeker.client->InRoom(), c.joins);
    if (!c.joins) {
      EXPECT_TRUE(seeker.events.Saw("joinRandomFailed no matching room"));
    }
  }
}

TEST(Matchmaking, RandomJoinSkipsClosedHiddenAndFullRoomsAndPrefersTheOldest) {
  LoopbackHarness h;
  // The three unsuitable rooms are created first. If one of them were wrongly considered, it would
  // be the oldest and win over "older", so a single check on the name covers both the skipping and
  // the order.
  Peer& closed = h.Creator("A", "closed", QuickMatch(0));
  closed.client->SetRoomOpen(false);
  RoomOptions hidden = QuickMatch(0);
  hidden.visible = false;
  h.Creator("B", "hidden", hidden);
  // With a maximum of 1 the creator alone fills the room.
  h.Creator("C", "full", QuickMatch(0, 1));
  h.Creator("D", "older", QuickMatch(0));
  h.Creator("E", "newer", QuickMatch(0));
  h.Run(0.1);
  Peer& seeker = h.Connect("F");
  seeker.client->JoinRandomRoom({{"map", Value(int32_t{0})}});
  ASSERT_TRUE(h.RunUntil([&] { return seeker.client->InRoom(); }));
  EXPECT_EQ(seeker.client->RoomName(), "older");
}

TEST(Matchmaking, CreationWithoutNameGetsAFreshNameAndATakenNameFails) {
  LoopbackHarness h;
  Peer& a = h.Creator("A", "");
  Peer& b = h.Creator("B", "");
  EXPECT_FALSE(a.client->RoomName().empty());
  EXPECT_NE(a.client->RoomName(), b.client->RoomName());
  EXPECT_THAT(a.events.lines, ::testing::IsSupersetOf({"createdRoom", "joinedRoom"}));

  Peer& c = h.Connect("C");
  // Asks for the name the server made up for A, so generated names are taken just like chosen
  // ones.
  c.client->CreateRoom(a.client->RoomName(), {});
  ASSERT_TRUE(h.RunUntil([&] { return !c.events.refusals.empty(); }));
  EXPECT_TRUE(c.events.Saw("createRoomFailed name in use"));
  EXPECT_FALSE(c.client->InRoom());
  // A failed creation leaves the connection usable for another request.
  EXPECT_TRUE(c.client->IsConnectedAndReady());
}

TEST(Matchmaking, JoinByNameRefusesMissingClosedAndFullRooms) {
  LoopbackHarness h;
  Peer& closedOwner = h.Creator("A", "closed");
  closedOwner.client->SetRoomOpen(false);
  RoomOptions one;
  one.maxPlayers = 1;
  h.Creator("B", "full", one);
  // Gives the server time to act on the closing of the room before anyone tries to join it.
  h.Run(0.1);
  struct Case {
    const char* room;
    ErrorCode code;
  } cases[] = {{"nowhere", ErrorCode::RoomNotFound}, {"closed", ErrorCode::RoomClosed}, {"full", ErrorCode::RoomFull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    // Every case has its own client, so refusals[0] is the answer to this request and not to an
    // earlier one.
    Peer& p = h.Connect("J");
    p.client->JoinRoom(c.room);
    ASSERT_TRUE(h.RunUntil([&] { return !p.events.refusals.empty(); }));
    EXPECT_EQ(p.events.refusals[0], c.code);
    EXPECT_FALSE(p.client->InRoom());
  }
}

TEST(Matchmaking, ParticipantsAreListedInActorOrderAndNumbersAreNeverReused) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  Peer& c = h.Joiner("Cy", "r");
  h.Run(0.1);
  // All three must agree, including the first, who learned of the others through events, and the
  // last, who got them on joining.
  for (Peer* p : {&a, &b, &c}) EXPECT_THAT(Actors(*p->client), ElementsAre(1, 2, 3));
  EXPECT_EQ(c.client->LocalActor(), 3);
  EXPECT_TRUE(c.client->LocalPlayer()->isLocal);
  EXPECT_EQ(c.client->FindPlayer(1)->nickname, "Ann");
  EXPECT_FALSE(c.client->FindPlayer(1)->isLocal);

  b.client->LeaveRoom();
  // Checked without running the harness: leaving is reported to the leaver at once, without
  // waiting for the server.
  EXPECT_TRUE(b.events.Saw("leftRoom"));
  Peer& d = h.Joiner("Di", "r");
  h.Run(0.1);
  // Di gets 4 although 2 is free again, so a number stands for the same participant for as long as
  // the room lasts.
  for (Peer* p : {&a, &c, &d}) EXPECT_THAT(Actors(*p->client), ElementsAre(1, 3, 4));
  EXPECT_TRUE(a.events.Saw("playerLeft 2"));
  EXPECT_TRUE(a.events.Saw("playerJoined 4"));
}

TEST(Matchmaking, LobbyGetsTheRoomListWithListedPropertiesOnEveryChange) {
  LoopbackHarness h;
  // In the lobby before the room exists, so each list it gets below is caused by a change and not
  // by joining the lobby.
  Peer& lobby = h.Connect("L", "0.1", true);
  Peer& a = h.Creator("Ann", "r", QuickMatch(2));
  ASSERT_TRUE(h.RunUntil([&] { return lobby.client->RoomList().size() == 1; }));
  // A copy, so the row stays as it was while later lists replace the client's own.
  RoomInfo row = lobby.client->RoomList()[0];
  EXPECT_EQ(row.playerCount, 1);
  EXPECT_EQ(row.maxPlayers, 4);
  EXPECT_EQ(row.props, (Hashtable{{"isInMatchmaking", Value(true)}}));  // "map" is not listed

  h.Joiner("Bo", "r");
  // Row 0 can be read without a check because Ann stays in the room throughout, which keeps it
  // listed.
  ASSERT_TRUE(h.RunUntil([&] { return lobby.client->RoomList()[0].playerCount == 2; }));
  a.client->SetRoomProperties({{"isInMatchmaking", Value(false)}});
  ASSERT_TRUE(h.RunUntil([&] { return lobby.client->RoomList()[0].props.at("isInMatchmaking") == Value(false); }));
  a.client->SetRoomOpen(false);
  ASSERT_TRUE(h.RunUntil([&] { return !lobby.client->RoomList()[0].open; }));
}

TEST(Matchmaking, ARoomEndsWhenItsLastParticipantLeaves) {
  LoopbackHarness h;
  Peer& lobby = h.Connect("L", "0.1", true);
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  ASSERT_TRUE(h.RunUntil([&] { return lobby.client->RoomList().size() == 1; }));
  // The first of two departures, and the creator's: the room must outlive it as long as Bo is
  // there.
  a.client->LeaveRoom();
  h.Run(0.1);
  EXPECT_NE(h.Server().FindRoom("0.1", "r"), nullptr);
  // Disconnecting counts as leaving too. Bo's client reports both events itself, before the
  // harness runs again.
  b.client->Disconnect();
  EXPECT_TRUE(b.events.Saw("leftRoom"));
  EXPECT_TRUE(b.events.Saw("disconnected client request"));
  ASSERT_TRUE(h.RunUntil([&] { return h.Server().FindRoom("0.1", "r") == nullptr; }));
  // Waited for separately, because the lobby hears of the closed room through a list that may
  // arrive after the server has removed it.
  EXPECT_TRUE(h.RunUntil([&] { return lobby.client->RoomList().empty(); }));
  EXPECT_TRUE(h.ServerLogged("room 'r' closed"));
  // The name is free again; the leaver is back in the lobby and sees it.
  a.client->JoinLobby();
  // Sent right behind JoinLobby without waiting for its answer. The name "r" can be used again
  // because the room that held it is gone.
  a.client->CreateRoom("r", {});
  EXPECT_TRUE(h.RunUntil([&] { return a.client->InRoom(); }));
}
