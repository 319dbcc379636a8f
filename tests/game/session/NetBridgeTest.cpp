/*
 * Runs two peers in one process, Ann as a() and Bo as b(), and checks that objects, remote calls,
 * state streams, ownership and scene loads carry over from one to the other. The fixture has Ann
 * create a room and Bo join it, so Ann is the master when a test begins. Most tests then
 * instantiate a Box on Ann's side, step the harness until Bo finds a view with the same id, and
 * compare the two copies. Box and Watcher only record what reaches them, and the tests read those
 * records. Instantiating and sending calls happen inside an Application scope of the acting peer.
 */
#include <gtest/gtest.h>

#include "base/log/LogCapture.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/session/NetworkView.h"
#include "game/session/RoomCallbacks.h"
#include "game/session/StateStream.h"

namespace Orvane {
namespace {

using Testing::MultiPeerHarness;

// A networked box: answers "Ping" and streams its x position.
class Box : public Engine::Component, public StateObserver {
 public:
  // Notes what is already in place when set-up runs. An id of -1 means there was no view yet,
  // while 0, the field's default, means Awake has not run at all.
  void Awake() override {
    // Remote calls find the method by this text, and the signature of Ping settles which argument
    // types are accepted.
    RegisterMethod("Ping", &Box::Ping);
    auto* view = object().GetComponent<NetworkView>();
    viewIdAtAwake = view ? view->viewId : -1;
    // An object made without data has an empty list, so element 0 may only be read after the
    // check; dataAtAwake then stays 0.
    if (view && !view->instantiationData.empty()) Engine::ValueAs(view->instantiationData[0], dataAtAwake);
  }
  // Joins both arguments into one entry, "Ann" and 5 giving "Ann:5", so one comparison covers
  // their values and their order.
  void Ping(std::string from, int value) { pings.push_back(from + ":" + std::to_string(value)); }
  // One method serves both directions. Reading must take the values in the order and with the
  // types that writing sent them, here a single float.
  void OnSerializeState(StateStream& stream) override {
    if (stream.isWriting()) {
      stream.SendNext(transform().position().x);
    } else {
      float x = 0;
      // Only a successful read is recorded; otherwise the initial 0 would look like a received
      // position.
      if (stream.ReceiveNext(x)) received.push_back(x);
      lastTimestamp = stream.timestamp();
    }
  }
  int viewIdAtAwake = 0;
  int dataAtAwake = 0;
  std::vector<std::string> pings;
  std::vector<float> received;
  double lastTimestamp = 0;
};

// Records the room notifications its scene gets.
class Watcher : public Engine::Component, public RoomCallbacks {
 public:
  void OnJoinedRoom() override { journal.push_back("joined"); }
  void OnPlayerPropertiesUpdate(const NetPlayer& player, const Net::Hashtable& changed) override {
    // Records how many keys changed, not their values, so one changed property of Bot7 reads
    // "props Bot7 1".
    journal.push_back("props " + player.name() + " " + std::to_string(changed.size()));
  }
  void OnMasterClientSwitched(const NetPlayer& master) override { journal.push_back("master " + master.name()); }
  std::vector<std::string> journal;
};

// Runs once for each peer, so both know the template and the scenes under the same names. Each
// scene creates its own Watcher, so a journal covers only the time since its scene was loaded. The
// first load comes last because "Lobby" has to be registered by then.
void RegisterContent(GameApplication& app) {
  app.templates().Register("Box", [](Engine::Object& root) { root.AddComponent<Box>(); });
  app.scenes().Register("Lobby", [](Engine::Scene& s) { s.CreateObject("watcher").AddComponent<Watcher>(); });
  app.scenes().Register("Match", [](Engine::Scene& s) { s.CreateObject("watcher").AddComponent<Watcher>(); });
  app.scenes().LoadSceneImmediately("Lobby");
}

// Searches the current scene and dereferences the result at once, so a scene with a Watcher must
// be loaded. Do not keep the reference across a scene load.
Watcher& WatcherOf(GameApplication& app) { return *app.scene().FindObjectOfType<Watcher>(); }

class NetBridgeTest : public ::testing::Test {
 protected:
  // The steps depend on each other: both clients must be ready before a room is made, and Ann must
  // be in it before Bo asks to join it by name. Each request completes only while the harness
  // steps, hence the wait after each one.
  void SetUp() override {
    for (const char* name : {"Ann", "Bo"}) {
      GameApplication& app = harness.AddPeer(RegisterContent);
      app.net().client().SetLocalName(name);
      app.net().client().Connect("0.1");
    }
    ASSERT_TRUE(harness.StepUntil([&] { return a().net().client().IsConnectedAndReady() &&
                                               b().net().client().IsConnectedAndReady(); }, 120));
    Net::RoomOptions options;
    options.maxPlayers = 4;
    a().net().client().CreateRoom("r", options);
    ASSERT_TRUE(harness.StepUntil([&] { return a().net().client().InRoom(); }, 120));
    b().net().client().JoinRoom("r");
    ASSERT_TRUE(harness.StepUntil([&] { return b().net().client().InRoom(); }, 120));
  }
  GameApplication& a() { return harness.peer(0); }
  GameApplication& b() { return harness.peer(1); }

  MultiPeerHarness harness;
};

TEST_F(NetBridgeTest, InstantiatedObjectAppearsEverywhereWithViewAndDataBeforeSetUp) {
  Engine::Object* mine = nullptr;
  {
    // The block closes the scope before the harness goes on to step both peers.
    Engine::Application::Scope scope(a());
    mine = a().net().Instantiate("Box", {3, 4, 0}, Engine::Quat(1, 0, 0, 0), {int32_t{7}});
  }
  ASSERT_NE(mine, nullptr);
  const int32_t viewId = mine->GetComponent<NetworkView>()->viewId;
  // Equal ids, and not -1, show that the view was attached and numbered before the Box was set up.
  EXPECT_EQ(mine->GetComponent<Box>()->viewIdAtAwake, viewId);
  EXPECT_EQ(mine->GetComponent<Box>()->dataAtAwake, 7);

  // The view id is the same on both peers, which makes it the handle for finding the copy.
  ASSERT_TRUE(harness.StepUntil([&] { return b().net().FindView(viewId) != nullptr; }, 60));
  NetworkView* copy = b().net().FindView(viewId);
  Engine::Application::Scope scope(b());
  EXPECT_EQ(copy->object().transform().position(), Engine::Vec3(3, 4, 0));
  EXPECT_EQ(copy->object().GetComponent<Box>()->dataAtAwake, 7);
  EXPECT_FALSE(copy->IsMine());
  ASSERT_NE(copy->Owner(), nullptr);
  EXPECT_EQ(copy->Owner()->name(), "Ann");
}

TEST_F(NetBridgeTest, RemoteCallsReachTheNamedMethodWithTypedArguments) {
  Engine::Object* mine = nullptr;
  {
    Engine::Application::Scope scope(a());
    mine = a().net().Instantiate("Box", {0, 0, 0}, Engine::Quat(1, 0, 0, 0));
  }
  const int32_t viewId = mine->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(harness.StepUntil([&] { return b().net().FindView(viewId) != nullptr; }, 60));
  {
    Engine::Application::Scope scope(a());
    mine->GetComponent<NetworkView>()->RPC("Ping", Net::RpcTarget::All, {std::string("Ann"), int32_t{5}});
  }
  EXPECT_EQ(mine->GetComponent<Box>()->pings, (std::vector<std::string>{"Ann:5"})) << "All runs at once locally";
  Box& remote = *b().net().FindView(viewId)->object().GetComponent<Box>();
  // Bo's copy gets the call only after some steps, unlike Ann's, which has already run it.
  ASSERT_TRUE(harness.StepUntil([&] { return !remote.pings.empty(); }, 60));
  EXPECT_EQ(remote.pings, (std::vector<std::string>{"Ann:5"}));

  // A call with the wrong argument types is refused and logged, not run.
  Base::LogCapture capture(b().log());
  {
    Engine::Application::Scope scope(a());
    // Sent to Others, so Ann's own Box is left out. The first argument is an int where Ping takes
    // a string.
    mine->GetComponent<NetworkView>()->RPC("Ping", Net::RpcTarget::Others, {int32_t{1}, int32_t{2}});
  }
  // A call that must not run gives no condition to wait for, so a fixed number of steps gives it
  // time to arrive.
  harness.Step(10);
  EXPECT_EQ(remote.pings.size(), 1u);
  EXPECT_TRUE(capture.Contains("RPC \"Ping\" on Box"));
}

TEST_F(NetBridgeTest, StateStreamsFlowFromTheControllerWithTimestamps) {
  Engine::Object* mine = nullptr;
  {
    Engine::Application::Scope scope(a());
    a().net().client().SetSerializationRate(24);
    mine = a().net().Instantiate("Box", {1, 0, 0}, Engine::Quat(1, 0, 0, 0));
  }
  const int32_t viewId = mine->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(harness.StepUntil([&] { return b().net().FindView(viewId) != nullptr; }, 60));
  for (int i = 0; i < 60; ++i) {
    // x grows with each step, so received values in ascending order prove that updates are neither
    // reordered nor replayed from an earlier position.
    mine->transform().SetPosition({static_cast<float>(i), 0, 0});
    harness.Step();
  }
  Box& remote = *b().net().FindView(viewId)->object().GetComponent<Box>();
  // The 60 steps come to about one second, so a rate of 24 should give about 24 values; 20 to 30
  // leaves room for updates cut off at either end.
  EXPECT_GE(remote.received.size(), 20u);  // about 24 per second
  EXPECT_LE(remote.received.size(), 30u);
  EXPECT_TRUE(std::is_sorted(remote.received.begin(), remote.received.end()));
  EXPECT_GT(remote.lastTimestamp, 0.0);
  EXPECT_TRUE(mine->GetComponent<Box>()->received.empty()) << "the controller never reads its own stream";
}

// Ownership and control are separate. After Ann leaves, her Box has no owner any more, yet
// IsMine() is true for Bo because the new master controls it.
TEST_F(NetBridgeTest, OrphanedObjectsAreControlledByTheNewMaster) {
  Engine::Object* mine = nullptr;
  {
    Engine::Application::Scope scope(a());
    mine = a().net().Instantiate("Box", {0, 0, 0}, Engine::Quat(1, 0, 0, 0));
  }
  const int32_t viewId = mine->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(harness.StepUntil([&] { return b().net().FindView(viewId) != nullptr; }, 60));
  a().net().client().LeaveRoom();
  ASSERT_TRUE(harness.StepUntil([&] { return b().net().client().IsMaster(); }, 120));
  NetworkView* left = b().net().FindView(viewId);
  ASSERT_NE(left, nullptr) << "objects of a leaving participant stay";
  Engine::Application::Scope scope(b());
  EXPECT_TRUE(left->IsMine());
  EXPECT_EQ(left->Owner(), nullptr);
  // Searches the journal and does not compare all of it, since other notifications may stand
  // beside this one.
  EXPECT_NE(std::find(WatcherOf(b()).journal.begin(), WatcherOf(b()).journal.end(), "master Bo"),
            WatcherOf(b()).journal.end());
}

TEST_F(NetBridgeTest, SyntheticParticipantChangesStayLocal) {
  Engine::Application::Scope scope(a());
  // A participant built from just a name and properties, with no client of its own behind it.
  NetPlayer bot(a().net(), "Bot7", {{"kills", Net::Value(int32_t{0})}});
  bot.SetCustomProperties({{"kills", Net::Value(int32_t{2})}});
  EXPECT_EQ(bot.GetInt("kills"), 2);
  EXPECT_FALSE(bot.isMasterClient());
  // Nothing has been stepped since the change, so Ann's scene must have been notified before
  // SetCustomProperties returned.
  EXPECT_EQ(WatcherOf(a()).journal.back(), "props Bot7 1");
  harness.Step(20);
  EXPECT_EQ(std::count_if(WatcherOf(b()).journal.begin(), WatcherOf(b()).journal.end(),
                          [](const std::string& line) { return line.find("Bot7") != std::string::npos; }),
            0);
}

TEST_F(NetBridgeTest, EveryPeerFollowsTheMastersSceneLoad) {
  // Only Ann asks for the load; Bo's scene has to change without any call on his side.
  a().net().client().LoadLevel("Match");
  ASSERT_TRUE(harness.StepUntil([&] { return a().scene().name() == "Match" && b().scene().name() == "Match"; }, 120));
  // An object made right after the load lands in the new scene on the other peer.
  Engine::Object* mine = nullptr;
  {
    Engine::Application::Scope scope(a());
    mine = a().net().Instantiate("Box", {0, 0, 0}, Engine::Quat(1, 0, 0, 0));
  }
  const int32_t viewId = mine->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(harness.StepUntil([&] { return b().net().FindView(viewId) != nullptr; }, 60));
  // Compares addresses, because the copy must be in the very scene Bo is now in and not in the one
  // he left.
  EXPECT_EQ(&b().net().FindView(viewId)->object().scene(), &b().scene());
}

}  // namespace
}  // namespace Orvane
