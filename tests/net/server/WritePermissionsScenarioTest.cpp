// Who may write what: room keys the creator gave to the master, participant keys it gave to their own
// participant, on the loopback network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/server/KeyList.h"
#include "net/support/LoopbackHarness.h"

using namespace Net;
using namespace NetTest;

namespace {

// gameStartsIn is both seeded and guarded, which lets tests see a refused write fall back to 1.0;
// started is seeded but left free. A trailing * guards each key with that prefix, and score may be
// written by its own participant alone.
RoomOptions Guarded() {
  RoomOptions o;
  o.props = {{"gameStartsIn", Value(1.0)}, {"started", Value(false)}};
  o.masterOnlyKeys = {"gameStartsIn", "NextWeaponSpawn*"};
  o.selfOnlyPlayerKeys = {"score"};
  return o;
}

/// Ann (actor 1, master) made room "r" with Guarded(); Bo (2) and Cy (3) joined.
struct GuardedRoom {
  // Members initialise in declaration order, so h exists before the references, and Ann, Bo and Cy
  // enter in that order, which fixes their actor numbers as 1, 2 and 3. Reordering the fields
  // below would break this.
  GuardedRoom() : ann(h.Creator("Ann", "r", Guarded())), bo(h.Joiner("Bo", "r")), cy(h.Joiner("Cy", "r")) {
    for (Peer* p : {&ann, &bo, &cy}) {
      p->client->SetPlayerProperties(p->client->LocalActor(), {{"score", Value(int32_t{-1})}});
    }
    // These ten frames must come before the drain: lines from the score writes that arrived later
    // would be mistaken for a test's own.
    h.Run(0.1);
    for (Peer* p : {&ann, &bo, &cy}) p->events.Take();
  }
  // Looks under version 0.1, the default of Connect, and dereferences without a check, so the room
  // must still exist. The reference shows live server state; take a copy to compare before and
  // after.
  const Room& ServerRoom() { return *h.Server().FindRoom("0.1", "r"); }

  LoopbackHarness h;
  Peer& ann;
  Peer& bo;
  Peer& cy;
};

}  // namespace

TEST(WritePermissions, KeyListsNameKeysExactlyOrByPrefix) {
  const KeyList keys({"gameStartsIn", "NextWeaponSpawn*", ""});
  struct Case {
    const char* key;
    bool covered;
  } cases[] = {{"gameStartsIn", true},     {"gameStartsIn0", false},     {"gameStarts", false},
               {"NextWeaponSpawn0", true}, {"NextWeaponSpawn17", true},  {"NextWeaponSpawn", true},
               {"NextWeaponSpaw", false},  {"NextPowerUpSpawn0", false}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(keys.Covers(c.key), c.covered);
  }
  // A lone star is a prefix of length zero and so covers any key, while a list without entries
  // covers none.
  EXPECT_TRUE(KeyList({"*"}).Covers("anything"));
  EXPECT_FALSE(KeyList().Covers("anything"));
}

TEST(WritePermissions, RoomWritesOfMasterKeysPassOnlyFromTheMasterAndARefusedWriteChangesNothing) {
  // A write stands or falls as a whole: in the last case the free key a is refused along with
  // gameStartsIn, and one refusal is reported for the pair.
  struct Case {
    const char* name;
    bool byMaster;
    Hashtable write;
    bool refused;
  } cases[] = {
      {"master, its key", true, {{"gameStartsIn", Value(9.0)}}, false},
      {"master, a prefixed key", true, {{"NextWeaponSpawn3", Value(4.0)}}, false},
      {"member, a free key", false, {{"botScores", Value(std::vector<Base::Vec3>{Base::Vec3{1, 0, 0}})}}, false},
      {"member, a key that only starts like a master's", false, {{"gameStartsIn2", Value(9.0)}}, false},
      {"member, a master's key", false, {{"gameStartsIn", Value(9.0)}}, true},
      {"member, removing a master's key", false, {{"gameStartsIn", Value()}}, true},
      {"member, a prefixed key", false, {{"NextWeaponSpawn12", Value(4.0)}}, true},
      {"member, the prefix itself", false, {{"NextWeaponSpawn", Value(4.0)}}, true},
      {"member, a free key beside a master's", false, {{"a", Value(int32_t{1})}, {"gameStartsIn", Value(9.0)}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedRoom r;
    Peer& writer = c.byMaster ? r.ann : r.bo;
    Peer& other = c.byMaster ? r.bo : r.ann;
    const Hashtable before = r.ServerRoom().props;
    writer.client->SetRoomProperties(c.write);
    r.h.Run(0.2);
    if (c.refused) {
      EXPECT_EQ(writer.events.refusals, std::vector<ErrorCode>{ErrorCode::ProtectedKey});
      EXPECT_EQ(r.ServerRoom().props, before);
      EXPECT_TRUE(other.events.roomChanges.empty());
      EXPECT_TRUE(r.cy.events.roomChanges.empty());
      // The writer's own copy is back to what the server holds.
      EXPECT_EQ(writer.client->RoomProperties(), before);
      // The refused cases are all written by Bo, which is why the name and number can be fixed
      // here.
      EXPECT_TRUE(r.h.ServerLogged("refused SetRoomProps from 'Bo' (#2): key '"));
    } else {
      EXPECT_TRUE(writer.events.refusals.empty());
      Hashtable after = before;
      MergeProperties(after, c.write);
      EXPECT_EQ(r.ServerRoom().props, after);
      for (Peer* p : {&r.ann, &r.bo, &r.cy}) EXPECT_EQ(p->client->RoomProperties(), after);
    }
  }
}

TEST(WritePermissions, TheCreatorsInitialPropertiesAreNotWritesAndReachJoiners) {
  GuardedRoom r;
  EXPECT_EQ(*FindAs<double>(r.cy.client->RoomProperties(), "gameStartsIn"), 1.0);
  EXPECT_EQ(*FindAs<int32_t>(r.cy.client->FindPlayer(2)->props, "score"), -1);
}

TEST(WritePermissions, ARefusedWriteLeavesTheKeyToLaterWritesOfOthers) {
  GuardedRoom r;
  r.bo.client->SetRoomProperties({{"gameStartsIn", Value(99.0)}});
  EXPECT_EQ(*FindAs<double>(r.bo.client->RoomProperties(), "gameStartsIn"), 99.0);  // merged at once
  // No frame has run since Bo's write, so its 99.0 is still unanswered when this one is issued.
  r.ann.client->SetRoomProperties({{"gameStartsIn", Value(5.0)}});  // ordered after Bo's by the server
  r.h.Run(0.2);
  EXPECT_EQ(*FindAs<double>(r.bo.client->RoomProperties(), "gameStartsIn"), 5.0);
  // Bo saw its own write, the server's value that the refusal put back, then the master's write.
  EXPECT_EQ(r.bo.events.roomChanges,
            (std::vector<Hashtable>{{{"gameStartsIn", Value(99.0)}}, {{"gameStartsIn", Value(1.0)}},
                                    {{"gameStartsIn", Value(5.0)}}}));
  // A second write from the master checks that the refused one left nothing behind in Bo's client
  // that would hold the key back.
  r.ann.client->SetRoomProperties({{"gameStartsIn", Value(6.0)}});
  r.h.Run(0.2);
  EXPECT_EQ(*FindAs<double>(r.bo.client->RoomProperties(), "gameStartsIn"), 6.0);
}

TEST(WritePermissions, ANewMasterMayWriteTheMastersKeysAndTheOldOneNoLonger) {
  GuardedRoom r;
  r.ann.client->LeaveRoom();
  // Waits for Cy's view as well as Bo's own, because the two learn of the new master separately.
  ASSERT_TRUE(r.h.RunUntil([&] { return r.bo.client->IsMaster() && r.cy.client->MasterActor() == 2; }));
  r.bo.client->SetRoomProperties({{"gameStartsIn", Value(7.0)}});
  r.h.Run(0.2);
  EXPECT_TRUE(r.bo.events.refusals.empty());
  EXPECT_EQ(*FindAs<double>(r.cy.client->RoomProperties(), "gameStartsIn"), 7.0);

  r.ann.client->JoinRoom("r");
  ASSERT_TRUE(r.h.RunUntil([&] { return r.ann.client->InRoom(); }));
  r.ann.events.Take();
  // Neither the former master, now back as an ordinary member, nor Cy, who never was master, may
  // write the key.
  for (Peer* p : {&r.ann, &r.cy}) {
    p->client->SetRoomProperties({{"NextWeaponSpawn0", Value(3.0)}});
    r.h.Run(0.2);
    EXPECT_EQ(p->events.refusals, std::vector<ErrorCode>{ErrorCode::ProtectedKey}) << p->client->LocalName();
  }
  EXPECT_EQ(FindAs<double>(r.ServerRoom().props, "NextWeaponSpawn0"), nullptr);
}

TEST(WritePermissions, ParticipantKeysOfTheirOwnAreWrittenOnlyByThatParticipant) {
  struct Case {
    const char* name;
    int writer;  ///< 0 Ann (master), 1 Bo, 2 Cy
    int32_t target;
    Hashtable write;
    bool refused;
  } cases[] = {
      {"own key of its own", 1, 2, {{"score", Value(int32_t{0})}}, false},
      {"another's free key", 1, 1, {{"kills", Value(int32_t{1})}}, false},
      {"another's own key", 1, 3, {{"score", Value(int32_t{0})}}, true},
      {"the master, another's own key", 0, 2, {{"score", Value(int32_t{0})}}, true},
      {"another's own key beside a free one", 2, 1, {{"kills", Value(int32_t{1})}, {"score", Value()}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedRoom r;
    Peer* peers[] = {&r.ann, &r.bo, &r.cy};
    Peer& writer = *peers[c.writer];
    // Actor numbers start at 1 and peers at 0, so target 3 is peers[2], Cy; c.writer is already an
    // index.
    Peer& target = *peers[c.target - 1];
    const Hashtable before = r.ServerRoom().members.at(c.target).info.props;
    writer.client->SetPlayerProperties(c.target, c.write);
    r.h.Run(0.2);
    const Hashtable& held = r.ServerRoom().members.at(c.target).info.props;
    // Being master gives no right here: Ann's write to Bo's score is refused just like Bo's write
    // to Cy's.
    if (c.refused) {
      EXPECT_EQ(writer.events.refusals, std::vector<ErrorCode>{ErrorCode::ProtectedKey});
      EXPECT_EQ(held, before);
      EXPECT_EQ(writer.client->FindPlayer(c.target)->props, before);
      // Relies on GuardedRoom having emptied the lines, since the set-up's score writes concern
      // the same participants.
      EXPECT_THAT(target.events.lines, ::testing::Not(::testing::Contains(::testing::StartsWith("playerProps"))));
    } else {
      EXPECT_TRUE(writer.events.refusals.empty());
      Hashtable after = before;
      MergeProperties(after, c.write);
      EXPECT_EQ(held, after);
      for (Peer* p : peers) EXPECT_EQ(p->client->FindPlayer(c.target)->props, after);
    }
  }
}
