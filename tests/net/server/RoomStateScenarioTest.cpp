// Properties, master hand-over, kick, scene load and the clock, on the loopback network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "net/support/LoopbackHarness.h"

using namespace Net;
using namespace NetTest;

TEST(RoomState, RoomPropertiesMergeLocallyAtOnceThenReachEveryOtherMember) {
  LoopbackHarness h;
  RoomOptions options;
  options.maxPlayers = 4;
  options.props = {{"started", Value(false)}};
  Peer& a = h.Creator("Ann", "r", options);
  Peer& b = h.Joiner("Bo", "r");
  // Drops the lines left by the set-up, so the exact comparison below sees just what the write
  // itself produced.
  a.events.Take();
  a.client->SetRoomProperties({{"gameStartsIn", Value(12.5)}});
  // Merged and notified inside the call, before any packet moved.
  EXPECT_EQ(a.events.Take(), std::vector<std::string>{"roomProps gameStartsIn"});
  EXPECT_EQ(*FindAs<double>(a.client->RoomProperties(), "gameStartsIn"), 12.5);
  // No frame has run since the write, so b's copy cannot have the key yet; FindAs gives a null
  // pointer for an absent key.
  EXPECT_EQ(FindAs<double>(b.client->RoomProperties(), "gameStartsIn"), nullptr);

  ASSERT_TRUE(h.RunUntil([&] { return FindAs<double>(b.client->RoomProperties(), "gameStartsIn"); }));
  // The listener is handed the changed keys alone, not the merged table, which also holds started.
  EXPECT_EQ(b.events.roomChanges.back(), (Hashtable{{"gameStartsIn", Value(12.5)}}));
  EXPECT_EQ(*FindAs<bool>(b.client->RoomProperties(), "started"), false);  // untouched keys stay
}

TEST(RoomState, ConcurrentWritesOfOneKeyEndWithTheLastWriterOnEveryPeer) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  Peer& c = h.Joiner("Cy", "r");
  a.client->SetRoomProperties({{"gameStartTime", Value(1.0)}});
  b.client->SetRoomProperties({{"gameStartTime", Value(2.0)}});  // same frame: the server orders them a, b
  h.Run(0.2);
  for (Peer* p : {&a, &b, &c}) EXPECT_EQ(*FindAs<double>(p->client->RoomProperties(), "gameStartTime"), 2.0);
  // b never flickers back to the overwritten value; a and c see both writes in the server's order.
  EXPECT_EQ(b.events.roomChanges, (std::vector<Hashtable>{{{"gameStartTime", Value(2.0)}}}));
  EXPECT_EQ(c.events.roomChanges,
            (std::vector<Hashtable>{{{"gameStartTime", Value(1.0)}}, {{"gameStartTime", Value(2.0)}}}));
}

TEST(RoomState, AnyMemberWritesAnyParticipantAndLateJoinersSeeEveryonesProperties) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  a.client->SetPlayerProperties(a.client->LocalActor(), {{"score", Value(int32_t{-1})}, {"kills", Value(int32_t{0})}});
  b.client->SetPlayerProperties(b.client->LocalActor(), {{"score", Value(int32_t{-1})}});
  h.Run(0.1);
  b.client->SetPlayerProperties(1, {{"kills", Value(int32_t{1})}});  // b's peer credits a's kill
  EXPECT_TRUE(b.events.Saw("playerProps 1 kills"));
  // Reading through the pointer unchecked works from the first pass because a set kills to 0 in
  // its own copy above; the wait is for b's 1 to replace it.
  ASSERT_TRUE(h.RunUntil([&] { return *FindAs<int32_t>(a.client->LocalPlayer()->props, "kills") == 1; }));
  EXPECT_TRUE(a.events.Saw("playerProps 1 kills"));

  // Cy arrives after the writes have settled, so the values below must come with the join, not
  // from a change broadcast.
  Peer& c = h.Joiner("Cy", "r");
  EXPECT_EQ(*FindAs<int32_t>(c.client->FindPlayer(1)->props, "kills"), 1);
  EXPECT_EQ(*FindAs<int32_t>(c.client->FindPlayer(2)->props, "score"), -1);
  EXPECT_FALSE(c.client->SetPlayerProperties(0, {{"bot", Value(int32_t{0})}}));  // synthetic: not the service's
}

TEST(RoomState, MasterHandsOverToTheLowestRemainingActor) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  Peer& c = h.Joiner("Cy", "r");
  EXPECT_TRUE(a.client->IsMaster());
  EXPECT_EQ(c.client->MasterActor(), 1);
  a.client->LeaveRoom();
  ASSERT_TRUE(h.RunUntil([&] { return b.client->IsMaster(); }));
  // b and c hear of the change separately, so b being master does not prove that c knows; 0.05 s
  // gives five more frames.
  h.Run(0.05);
  EXPECT_EQ(c.client->MasterActor(), 2);
  // IsSupersetOf ignores order and extra lines, so this does not pin whether the departure or the
  // switch is reported first.
  EXPECT_THAT(c.events.lines, ::testing::IsSupersetOf({"playerLeft 1", "masterSwitched 2"}));
  EXPECT_TRUE(h.ServerLogged("room 'r' master switched to actor 2 ('Bo')"));
}

TEST(RoomState, KickIsForTheMasterOnly) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  Peer& c = h.Joiner("Cy", "r");
  // Actor numbers follow join order, making 3 Cy. The verdict comes back from the server later,
  // hence the wait for a refusal.
  b.client->KickPlayer(3);
  ASSERT_TRUE(h.RunUntil([&] { return !b.events.refusals.empty(); }));
  EXPECT_EQ(b.events.refusals[0], ErrorCode::NotMaster);
  EXPECT_TRUE(c.client->InRoom());
  EXPECT_TRUE(h.ServerLogged("refused KickPlayer from 'Bo'"));

  a.client->KickPlayer(3);
  ASSERT_TRUE(h.RunUntil([&] { return !c.client->IsConnected(); }));
  EXPECT_THAT(c.events.lines, ::testing::IsSupersetOf({"leftRoom", "disconnected kicked"}));
  // c losing its connection says nothing about b's list, so b's count going from 3 to 2 is awaited
  // on its own.
  ASSERT_TRUE(h.RunUntil([&] { return b.client->PlayerCount() == 2; }));
  EXPECT_TRUE(b.events.Saw("playerLeft 3"));
}

TEST(RoomState, SceneLoadIsFollowedByEveryMemberAndLateJoiners) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  EXPECT_FALSE(b.client->LoadLevel("Game"));  // not master
  a.events.Take();
  ASSERT_TRUE(a.client->LoadLevel("Game"));
  EXPECT_EQ(a.events.Take(), std::vector<std::string>{"loadLevel Game"});
  ASSERT_TRUE(h.RunUntil([&] { return b.events.Saw("loadLevel Game"); }));
  Peer& c = h.Joiner("Cy", "r");
  EXPECT_EQ(c.client->Level(), "Game");
  EXPECT_THAT(c.events.lines, ::testing::IsSupersetOf({"joinedRoom", "loadLevel Game"}));
}

TEST(RoomState, ClockReadsZeroUntilSyncedThenTheServerTimeWithinHalfARoundTrip) {
  LoopbackHarness h(LoopbackSettings{0.04, 0.02, 0.0, 7});
  h.Run(3.0);  // the server's clock has run for a while before anyone asks
  // Built directly instead of through Connect, so the harness does not service it and it stays
  // unconnected: the state in which the clock must read exactly zero.
  RoomClient idle(h.Net().ClientFactory(), h.Net().Clock());
  EXPECT_EQ(idle.ServerTime(), 0.0);
  EXPECT_FALSE(idle.IsTimeSynced());
  Peer& a = h.Connect("Ann");
  EXPECT_GT(a.client->ServerTime(), 0.0);
  h.Run(1.0);
  const double error = std::abs(a.client->ServerTime() - h.Server().ServerTime());
  // With a round trip of 0.08 s the estimate may be off by at most 0.04 s; the extra 1e-9 absorbs
  // floating-point rounding.
  EXPECT_LE(error, a.client->RoundTripTime() / 2 + 1e-9);
  EXPECT_GE(a.client->RoundTripTime(), 0.08);
  a.client->Disconnect();
  EXPECT_EQ(a.client->ServerTime(), 0.0);
}

TEST(RoomState, ALostLinkEndsTheRoomForThatClientOnlyAndOthersSeeItLeave) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  h.Net().CutLink(2);  // Bo's link (connection ids follow connection order)
  // The cut must be noticed within RunUntil's default 5 simulated seconds. b is checked straight
  // afterwards with no further frames, so its own timeout has to fire no later than a hears of the
  // departure.
  ASSERT_TRUE(h.RunUntil([&] { return a.client->PlayerCount() == 1; }));
  EXPECT_THAT(b.events.lines, ::testing::IsSupersetOf({"leftRoom", "disconnected timeout"}));
  EXPECT_TRUE(a.client->InRoom());
  EXPECT_TRUE(h.ServerLogged("'Bo' (#2) left room 'r' (timeout)"));
}
