// Remote calls, networked objects, ownership and state streams, on the loopback network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/support/LoopbackHarness.h"
#include "net/wire/MessageCodec.h"

using namespace Net;
using namespace NetTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives several clients against one in-process server: a test makes a request on one peer, lets
// the harness move time forward, then compares what the peers recorded. Checks placed before a Run
// see only what a client does locally; checks after it also see what the server relayed. Moving an
// expectation across a Run therefore changes what it proves.
constexpr int32_t kManagerView = 5;  // a scene object: same id on every peer

// The harness is declared first because the peers are created through it, and members initialise
// in declaration order. That order also fixes the actor numbers: Ann is 1 and starts as master, Bo
// is 2. Expectations such as sender 2 depend on it.
struct Room3 {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  Peer& c = h.Joiner("Cy", "r");
};

}  // namespace

TEST(ObjectsAndCalls, EachTargetReachesExactlyItsMembers) {
  struct Case {
    RpcTarget target;
    bool senderAtOnce;
    bool senderLater;
  } cases[] = {{RpcTarget::All, true, false},
               {RpcTarget::Others, false, false},
               {RpcTarget::AllViaServer, false, true},
               {RpcTarget::AllBuffered, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    Room3 r;
    const ValueArray args{Value("Bo"), Value(int32_t{3}), Value(true)};
    ASSERT_TRUE(r.b.client->Rpc(kManagerView, "Hurt", c.target, args));
    // No time has passed yet, so a call counted here ran on the sender itself without a trip to
    // the server.
    EXPECT_EQ(r.b.events.calls.size(), c.senderAtOnce ? 1u : 0u);
    r.h.Run(0.1);
    // For All and AllBuffered the count must stay at 1, not grow to 2: the server leaves out the
    // sender when it relays a call the sender has already run. For AllViaServer it goes from 0 to
    // 1, and for Others it stays 0.
    EXPECT_EQ(r.b.events.calls.size(), (c.senderAtOnce || c.senderLater) ? 1u : 0u);
    for (Peer* p : {&r.a, &r.c}) {
      ASSERT_EQ(p->events.calls.size(), 1u);
      EXPECT_EQ(p->events.calls[0].method, "Hurt");
      EXPECT_EQ(p->events.calls[0].args, args);  // in order, with their types
      EXPECT_EQ(p->events.calls[0].info.sender, 2);
    }
  }
}

TEST(ObjectsAndCalls, AllViaServerReachesTheSenderAfterCallsTheServerRelayedEarlier) {
  Room3 r;
  r.b.client->Rpc(kManagerView, "Hurt", RpcTarget::All, {});
  r.c.client->Rpc(kManagerView, "Emote", RpcTarget::Others, {});
  r.h.Run(0.05);
  r.a.client->Rpc(kManagerView, "GrabWeapon", RpcTarget::AllViaServer, {Value(int32_t{1}), Value(int32_t{-1})});
  EXPECT_THAT(r.a.events.CallNames(), ElementsAre("Hurt", "Emote"));  // not run locally
  r.b.client->Rpc(kManagerView, "Shoot", RpcTarget::All, {});  // sent after, relayed after
  r.h.Run(0.1);
  EXPECT_THAT(r.a.events.CallNames(), ElementsAre("Hurt", "Emote", "GrabWeapon", "Shoot"));
  // Bo runs his own Shoot at once, ahead of the GrabWeapon still on its way, so his order differs
  // from Ann's. Ann sent GrabWeapon through the server and therefore sees it in the server's
  // order, before Shoot.
  EXPECT_THAT(r.b.events.CallNames(), ElementsAre("Hurt", "Emote", "Shoot", "GrabWeapon"));
}

// Of the four calls, Hurt with 40 and SomeoneDied reach the late joiner. Hurt with 2 is not
// buffered, and the buffered Explode is discarded when its grenade is destroyed. SomeoneDied stays
// because it is addressed to the scene view.
TEST(ObjectsAndCalls, OnlyBufferedCallsReachALateJoinerAndTheyGoWithTheirObject) {
  LoopbackHarness h;
  Peer& a = h.Creator("Ann", "r");
  const int32_t victim = a.client->Instantiate("Player", {1, 2, 0}, {}, {});
  const int32_t grenade = a.client->Instantiate("Grenade", {0, 0, 0}, {}, {Value(Base::Vec2{1, 1}), Value("Ann")});
  a.client->Rpc(victim, "Hurt", RpcTarget::AllBuffered, {Value("Ann"), Value(int32_t{40}), Value(false)});
  a.client->Rpc(victim, "Hurt", RpcTarget::All, {Value("Ann"), Value(int32_t{2}), Value(true)});
  a.client->Rpc(grenade, "Explode", RpcTarget::AllBuffered, {});
  a.client->Rpc(kManagerView, "SomeoneDied", RpcTarget::AllBuffered, {Value("Bo"), Value("Ann")});
  a.client->Destroy(grenade);
  h.Run(0.1);

  Peer& late = h.Joiner("Late", "r");
  h.Run(0.1);
  ASSERT_NE(late.client->FindObject(victim), nullptr);
  EXPECT_EQ(late.client->FindObject(grenade), nullptr);
  EXPECT_EQ(late.client->FindObject(victim)->templateName, "Player");
  EXPECT_EQ(late.client->FindObject(victim)->owner, 1);
  ASSERT_THAT(late.events.CallNames(), ElementsAre("Hurt", "SomeoneDied"));
  // Both Hurt calls have the same name; the 40 shows that the buffered one was replayed, not the
  // one with 2.
  EXPECT_EQ(late.events.calls[0].args[1], Value(int32_t{40}));
  // The object arrived before the call addressed to it.
  const auto& lines = late.events.lines;
  // If the instantiated line were absent, the first find would return end(), which is not less
  // than any position, so the check would fail then too.
  EXPECT_LT(std::find(lines.begin(), lines.end(), "instantiated " + std::to_string(victim) + " Player"),
            std::find(lines.begin(), lines.end(), "rpc " + std::to_string(victim) + " Hurt from 1"));
}

TEST(ObjectsAndCalls, InstantiationCarriesTemplateOwnerAndDataToEveryone) {
  Room3 r;
  const int32_t id =
      r.b.client->Instantiate("Grenade", {1, 2, 3}, Base::Quat{0, 0, 1, 0}, {Value(Base::Vec2{4, 5}), Value("Bo")});
  ASSERT_GT(id, kMaxSceneViewId);
  EXPECT_TRUE(r.b.events.Saw("instantiated " + std::to_string(id) + " Grenade"));  // at once, locally
  EXPECT_EQ(r.b.client->Instantiate("Bot", {}, {}, {}, /*roomOwned=*/true), 0);     // room objects: master only
  r.h.Run(0.1);
  for (Peer* p : {&r.a, &r.c}) {
    const NetObject* o = p->client->FindObject(id);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->owner, 2);
    EXPECT_EQ(o->position, (Base::Vec3{1, 2, 3}));
    EXPECT_EQ(o->rotation, (Base::Quat{0, 0, 1, 0}));
    EXPECT_EQ(o->data, (ValueArray{Value(Base::Vec2{4, 5}), Value("Bo")}));
    EXPECT_FALSE(p->client->IsMine(id));
  }
  EXPECT_TRUE(r.b.client->IsMine(id));
}

TEST(ObjectsAndCalls, OnlyTheControllerDestroysAndDestructionReachesEveryone) {
  Room3 r;
  const int32_t id = r.b.client->Instantiate("Player", {}, {}, {});
  // Cy must know the object before the next check; otherwise the refusal could come from a missing
  // object instead of missing control.
  r.h.Run(0.1);
  EXPECT_FALSE(r.c.client->Destroy(id));  // refused locally: not the controller
  ASSERT_TRUE(r.b.client->Destroy(id));
  EXPECT_TRUE(r.b.events.Saw("destroyed " + std::to_string(id)));
  r.h.Run(0.1);
  for (Peer* p : {&r.a, &r.c}) {
    EXPECT_TRUE(p->events.Saw("destroyed " + std::to_string(id)));
    EXPECT_EQ(p->client->FindObject(id), nullptr);
  }
}

TEST(ObjectsAndCalls, ObjectsOfALeaverStayAndTheNewMasterControlsThem) {
  Room3 r;
  const int32_t player = r.a.client->Instantiate("Player", {}, {}, {});
  const int32_t bot = r.a.client->Instantiate("Bot", {}, {}, {Value(int32_t{0})}, /*roomOwned=*/true);
  const int32_t own = r.c.client->Instantiate("Player", {}, {}, {});
  r.h.Run(0.1);
  EXPECT_FALSE(r.b.client->IsMine(bot));
  r.a.client->LeaveRoom();
  // Both survivors must have learned of the change of master before control is checked, since
  // objects left without an owner follow the master.
  ASSERT_TRUE(r.h.RunUntil([&] { return r.b.client->IsMaster() && r.c.client->MasterActor() == 2; }));

  for (Peer* p : {&r.b, &r.c}) {
    ASSERT_NE(p->client->FindObject(player), nullptr);
    EXPECT_EQ(p->client->FindObject(player)->owner, 0);  // asking for its owner yields none
  }
  EXPECT_TRUE(r.b.client->IsMine(player));
  EXPECT_TRUE(r.b.client->IsMine(bot));
  // Becoming master gives no control over an object whose owner is still in the room.
  EXPECT_FALSE(r.b.client->IsMine(own));
  EXPECT_FALSE(r.c.client->IsMine(player));
  EXPECT_TRUE(r.c.client->IsMine(own));

  // The new master streams the orphan; the other member is refused by the server too.
  ASSERT_TRUE(r.b.client->SendState(player, {Value(Base::Vec3{1, 1, 0})}));
  r.h.Run(0.1);
  ASSERT_EQ(r.c.events.states.size(), 1u);
  EXPECT_EQ(r.c.events.states[0].viewId, player);
  ASSERT_TRUE(r.b.client->Destroy(player));
  r.h.Run(0.1);
  EXPECT_EQ(r.c.client->FindObject(player), nullptr);
}

TEST(ObjectsAndCalls, CleanupOnLeaveDestroysTheLeaversObjects) {
  LoopbackHarness h;
  RoomOptions options;
  options.cleanupOnLeave = true;
  Peer& a = h.Creator("Ann", "r", options);
  Peer& b = h.Joiner("Bo", "r");
  const int32_t id = b.client->Instantiate("Player", {}, {}, {});
  h.Run(0.1);
  // Without this check an object that never arrived would satisfy the wait below at once.
  ASSERT_NE(a.client->FindObject(id), nullptr);
  b.client->LeaveRoom();
  ASSERT_TRUE(h.RunUntil([&] { return a.client->FindObject(id) == nullptr; }));
  EXPECT_TRUE(a.events.Saw("destroyed " + std::to_string(id)));
}

TEST(ObjectsAndCalls, StateStreamsComeFromTheControllerOnlyAndStaySequencedUnderLossAndJitter) {
  LoopbackHarness h(LoopbackSettings{0.03, 0.03, 0.3, 42});
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  const int32_t id = a.client->Instantiate("Player", {}, {}, {});
  h.Run(0.2);
  EXPECT_FALSE(b.client->SendState(id, {Value(int32_t{0})}));  // not b's object
  // At 24 sends a second over 2 s, about 48 states go out; the check after the loop accepts 46 to
  // 50.
  a.client->SetSerializationRate(24);
  int sent = 0;
  for (int frame = 0; frame < 200; ++frame) {  // 2 s
    if (a.client->SerializationDue()) {
      // The counter travels as the first value, so the receiver's states can be checked for order
      // by number.
      a.client->SendState(id, {Value(int32_t{sent++}), Value(Base::Vec3{float(frame), 0, 0})});
    }
    h.Run(LoopbackHarness::kFrame);
  }
  h.Run(0.2);
  EXPECT_NEAR(sent, 48, 2);
  const auto& got = b.events.states;
  ASSERT_GT(got.size(), 10u);
  EXPECT_LT(got.size(), static_cast<size_t>(sent));  // some were lost or overtaken
  // Strictly rising numbers rule out duplicates as well as reordering: a state overtaken by a
  // newer one has to be discarded, not delivered late.
  for (size_t i = 1; i < got.size(); ++i) {
    EXPECT_LT(*got[i - 1].data[0].Get<int32_t>(), *got[i].data[0].Get<int32_t>());
    EXPECT_LT(got[i - 1].info.timestamp, got[i].info.timestamp);
    EXPECT_EQ(got[i].info.sender, 1);
  }
  EXPECT_THAT(a.events.states, IsEmpty());  // never echoed to the sender
}

TEST(ObjectsAndCalls, ARelayedStatePacketIsExactlyTheEncodedStateEvent) {
  // The server relays state by copying the request's checked bytes; they must equal what encoding the
  // event would give, for values of every kind.
  LoopbackHarness h;
  std::vector<std::vector<uint8_t>> relayed;
  h.Net().SetPacketHook([&](LoopbackPacket& p) {
    // The joins and the instantiation pass this hook too; keeping only unreliable packets from the
    // server leaves the relayed states.
    if (!p.toServer && p.channel == Channel::Unreliable) relayed.push_back(p.bytes);
    return true;
  });
  Peer& a = h.Creator("Ann", "r");
  Peer& b = h.Joiner("Bo", "r");
  Peer& c = h.Joiner("Cy", "r");
  const int32_t id = b.client->Instantiate("Player", {}, {}, {});
  h.Run(0.1);
  Hashtable table{{"hp", Value(int32_t{-7})}, {"name", Value("Bo")}, {"pos", Value(Base::Vec2{1.5f, -2})}};
  // The list includes null, negative numbers, multi-byte text, an empty string, a table and an
  // array nested inside an array.
  const ValueArray data{Value(),
                        Value(true),
                        Value(uint8_t{200}),
                        Value(int32_t{-123456}),
                        Value(-0.25),
                        Value("übel"),
                        Value(std::vector<std::string>{"a", ""}),
                        Value(std::vector<int32_t>{1, -1}),
                        Value(Base::Vec3{1, 2, 3}),
                        Value(std::vector<Base::Vec3>{{0, 0, 1}}),
                        Value(table),
                        Value(ValueArray{Value(int32_t{1}), Value(ValueArray{Value(false)})})};
  ASSERT_TRUE(b.client->SendState(id, data));
  h.Run(0.1);
  ASSERT_EQ(relayed.size(), 2u);  // to Ann and Cy
  ASSERT_EQ(a.events.states.size(), 1u);
  const auto& got = a.events.states[0];
  EXPECT_EQ(got.data, data);
  EXPECT_EQ(got.info.sender, 2);
  // Sender 2 is Bo's actor number. The timestamp is read from what Ann received because SendState
  // is not given one, so the test cannot know it beforehand.
  auto expected = MessageCodec::EncodeToBytes(
      Msg::ServerMessage(Msg::StateEvent{2, id, got.info.timestamp, data}));
  ASSERT_TRUE(expected.Ok());
  EXPECT_EQ(relayed[0], expected.Value());
  EXPECT_EQ(relayed[1], expected.Value());
  EXPECT_EQ(c.events.states.size(), 1u);
}
