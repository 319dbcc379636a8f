// The way from the main menu into a running match on bad networks (loopback, simulated time): three players
// quick-match, bots fill the room, everyone loads the match scene, the countdown and the match clock agree
// within what each peer's round trip allows, and state streams are applied in the order written. Then a link
// cut during the countdown: the others start and play on, the cut player is back in the menu with the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/harness/QuickMatchFlow.h"
#include "game/match/GameManager.h"
#include "net/server/Room.h"
#include "net/server/ServerCore.h"
#include "net/wire/MessageCodec.h"

namespace Orvane {
namespace {

using Testing::MatchFixture;
using Testing::MultiPeerHarness;
using Testing::QuickMatchFlow;
using Testing::StreamLog;

constexpr size_t kPeers = 3;
constexpr int kRoomSize = 5;  // so two bots fill the room
const char* const kNames[kPeers] = {"Ann", "Bo", "Cy"};

struct Condition {
  const char* name;
  Net::LoopbackSettings link;
};

void PrintTo(const Condition& c, std::ostream* os) { *os << c.name; }

// Latency is the least one-way delay; jitter adds up to its value on top, so 80 + [0, 80] ms is 120 ms ± 40 ms.
const Condition kConditions[] = {
    {"Jitter120ms40Loss10", {0.08, 0.08, 0.10, 11}},
    {"High300msLoss5", {0.29, 0.02, 0.05, 12}},
    {"Asymmetric300msUp20msDown", {0.02, 0.01, 0.10, 13, 0.28}},
    {"HeavyLoss30", {0.03, 0.03, 0.30, 14}},
    // Jitter of about two and a half times the 1/24 s between one combatant's state packets: its own stream
    // arrives out of order. (The reader applies only packets newer than the last it applied, so the share it
    // applies falls as the jitter grows against that interval.)
    {"Reordering50To150ms", {0.05, 0.10, 0.05, 15}},
};

// Three players in the real menu on an impaired loopback. Every frame it notes each peer's worst round trip
// so far, how far its synchronised clock is from the server's, and when its countdown ran out.
class ImpairedQuickMatch {
 public:
  explicit ImpairedQuickMatch(const Net::LoopbackSettings& link) : harness(link) {
    std::vector<GameApplication*> peers;
    for (size_t i = 0; i < kPeers; ++i) {
      peers.push_back(&harness.AddPeer(
          [&, i](GameApplication& app) { QuickMatchFlow::SetUpPeer(app, kNames[i], kRoomSize, logs[i]); }));
    }
    const auto step = [this](const std::function<bool()>& done, int maxFrames) {
      return harness.StepUntil(
          [&] {
            Observe();
            return done();
          },
          maxFrames);
    };
    flow = std::make_unique<QuickMatchFlow>(peers, step);
    // The probe's packets as the server relays them, before the link down applies its loss.
    harness.network().SetPacketHook([this](Net::LoopbackPacket& packet) {
      if (packet.toServer || packet.channel != Net::Channel::Unreliable) return true;
      auto decoded = Net::MessageCodec::DecodeServer(packet.bytes);
      const auto* event = decoded ? std::get_if<Net::Msg::StateEvent>(&decoded.Value()) : nullptr;
      if (!event || event->data.size() < 2) return true;
      const int32_t* writer = event->data[event->data.size() - 2].Get<int32_t>();
      const int32_t* number = event->data[event->data.size() - 1].Get<int32_t>();
      if (writer && number) relayed.push_back({packet.client, event->viewId, *writer, *number});
      return true;
    });
    match = std::make_unique<MatchFixture>(peers, step);
  }

  Net::RoomClient& client(size_t i) { return harness.peer(i).net().client(); }
  double ServerNow() { return harness.network().Server().ServerTime(); }

  /// The worst clock error a peer's exchanges allow: half the longest best round trip it has used.
  double ClockBound(size_t i) const { return maxRoundTrip[i] / 2; }
  /// How far two peers' clocks may differ.
  double PairBound(size_t a, size_t b) const { return ClockBound(a) + ClockBound(b); }

  /// Every peer through the menu, the quick match and the bots into the match scene.
  ::testing::AssertionResult IntoTheMatch() {
    if (!flow->AllInLobby(20 * 60)) return ::testing::AssertionFailure() << "not everyone reached the lobby";
    if (auto searched = flow->SearchInTurn(10 * 60); !searched) return searched;
    if (!flow->AllInMatch(30 * 60)) return ::testing::AssertionFailure() << "not everyone loaded the match";
    for (size_t i = 0; i < kPeers; ++i) {
      const auto* bots = Net::FindAs<std::vector<std::string>>(client(i).RoomProperties(), "botNames");
      if (!bots || bots->size() != kRoomSize - kPeers) {
        return ::testing::AssertionFailure() << "peer " << i << " does not see the bots that filled the room";
      }
    }
    const Net::Room* room = harness.network().Server().FindRoom("0.1", client(0).RoomName());
    if (!room || room->open) return ::testing::AssertionFailure() << "the full room was not closed";
    return ::testing::AssertionSuccess();
  }

  /// The server's connection to a peer in the room.
  Net::ConnectionId LinkOf(size_t i) {
    const Net::Room* room = harness.network().Server().FindRoom("0.1", client(i).RoomName());
    if (!room) return 0;
    auto member = room->members.find(client(i).LocalActor());
    return member == room->members.end() ? 0 : member->second.connection;
  }

  void Cut(size_t i) {
    const Net::ConnectionId link = LinkOf(i);
    ASSERT_NE(link, 0u);
    harness.network().CutLink(link);
    cut[i] = true;
  }

  /// Packets written so far per (view, writer actor), over every peer.
  std::map<std::pair<int32_t, int32_t>, int32_t> Written() const {
    std::map<std::pair<int32_t, int32_t>, int32_t> all;
    for (const StreamLog& log : logs) all.insert(log.written.begin(), log.written.end());
    return all;
  }

  /// For every combatant streamed between the two snapshots and every peer of `readers` but its writer: the
  /// server relayed what survived the link up, and the reader applied at least half of what should survive the
  /// link down. State travels unsequenced both ways, so one stream never loses packets to another's; what a
  /// reader drops beyond the loss are its own stream's overtaken packets.
  ::testing::AssertionResult StreamsArrived(const std::map<std::pair<int32_t, int32_t>, int32_t>& from,
                                            const std::map<std::pair<int32_t, int32_t>, int32_t>& to,
                                            const std::vector<size_t>& readers, double loss) {
    int streams = 0;
    for (const auto& stream : to) {
      // Plain names, not structured bindings: the count below captures them (clang 14 captures no binding).
      const int32_t view = stream.first.first;
      const int32_t writer = stream.first.second;
      const int32_t upTo = stream.second;
      const auto& key = stream.first;
      const auto it = from.find(key);
      const int32_t after = it == from.end() ? 0 : it->second;
      const int written = upTo - after;
      if (written < 10) continue;  // not streaming in this window (a controller that was cut)
      ++streams;
      for (size_t reader : readers) {
        if (client(reader).LocalActor() == writer) continue;
        const Net::ConnectionId link = LinkOf(reader);
        const auto relayedToReader = std::count_if(relayed.begin(), relayed.end(), [&](const Relayed& r) {
          return r.link == link && r.view == view && r.writer == writer && r.number > after && r.number <= upTo;
        });
        const int applied = Testing::CountRead(logs[reader], view, writer, after, upTo);
        if (relayedToReader < 0.75 * (1 - loss) * written) {
          return ::testing::AssertionFailure() << "the server relayed " << relayedToReader << " of " << written
                                               << " packets of view " << view << " from actor " << writer
                                               << " to peer " << reader;
        }
        if (applied < 0.5 * (1 - loss) * static_cast<double>(relayedToReader)) {
          return ::testing::AssertionFailure() << "peer " << reader << " applied " << applied << " of the "
                                               << relayedToReader << " packets of view " << view << " from actor "
                                               << writer << " relayed to it";
        }
      }
    }
    if (streams == 0) return ::testing::AssertionFailure() << "nothing was streamed";
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult ClocksWithinBounds() {
    for (size_t i = 0; i < kPeers; ++i) {
      if (worstClockExcess[i] > 1e-9) {
        return ::testing::AssertionFailure() << "peer " << i << "'s clock was " << worstClockExcess[i]
                                             << " s further off the server's than half its round trip ("
                                             << ClockBound(i) << " s)";
      }
    }
    return ::testing::AssertionSuccess();
  }

  struct Relayed {
    Net::ConnectionId link;
    int32_t view;
    int32_t writer;
    int32_t number;
  };

  MultiPeerHarness harness;
  std::array<StreamLog, kPeers> logs;
  std::vector<Relayed> relayed;
  std::unique_ptr<QuickMatchFlow> flow;
  std::unique_ptr<MatchFixture> match;
  std::array<double, kPeers> maxRoundTrip{};
  std::array<double, kPeers> worstClockExcess{};
  std::array<double, kPeers> countdownOverAt{};  ///< server time of the first frame with the countdown run out
  std::array<bool, kPeers> cut{};

 private:
  void Observe() {
    for (size_t i = 0; i < kPeers; ++i) {
      if (cut[i] || !client(i).IsTimeSynced()) continue;
      maxRoundTrip[i] = std::max(maxRoundTrip[i], client(i).RoundTripTime());
      const double error = std::fabs(client(i).ServerTime() - ServerNow());
      worstClockExcess[i] = std::max(worstClockExcess[i], error - ClockBound(i));
      GameManager* manager = harness.peer(i).match().instance;
      if (manager && manager->countdownStarted() && countdownOverAt[i] == 0 &&
          match->On(i, [&] { return manager->countdown(); }) <= 0.0f) {
        countdownOverAt[i] = ServerNow();
      }
    }
  }
};

class QuickMatchUnderImpairment : public ::testing::TestWithParam<Condition> {};

TEST_P(QuickMatchUnderImpairment, EveryoneLoadsCountsDownOnOneClockAndStreamsInOrder) {
  const Condition& condition = GetParam();
  ImpairedQuickMatch f(condition.link);
  ASSERT_TRUE(f.IntoTheMatch());

  ASSERT_TRUE(f.match->StepUntilRunning(kRoomSize));
  EXPECT_TRUE(f.match->OneCountdownAndClock());
  ASSERT_TRUE(f.match->StepUntil([&] { return std::all_of(f.countdownOverAt.begin(), f.countdownOverAt.end(),
                                                          [](double t) { return t > 0; }); },
                                 10 * 60));
  const double frame = f.harness.frameTime();
  for (size_t i = 1; i < kPeers; ++i) {
    EXPECT_LE(std::fabs(f.countdownOverAt[i] - f.countdownOverAt[0]), f.PairBound(0, i) + frame)
        << "peer " << i << "'s countdown ran out apart from the master's";
  }

  // Three seconds of the running match; packets still in flight at the end get one more second to land.
  const auto before = f.Written();
  f.match->Step(3 * 60);
  const auto after = f.Written();
  double tolerance = 0;
  for (size_t i = 1; i < kPeers; ++i) tolerance = std::max(tolerance, f.PairBound(0, i));
  EXPECT_TRUE(f.match->ClocksAgree(static_cast<float>(tolerance + 1e-4)));
  f.match->Step(60);

  EXPECT_TRUE(f.StreamsArrived(before, after, {0, 1, 2}, condition.link.loss));
  EXPECT_TRUE(Testing::StreamsInOrder({&f.logs[0], &f.logs[1], &f.logs[2]}));
  EXPECT_TRUE(f.ClocksWithinBounds());
  for (size_t i = 0; i < kPeers; ++i) {
    EXPECT_GT(f.maxRoundTrip[i], 2 * condition.link.latency + condition.link.extraLatencyToServer - 1e-9)
        << "the clock saw the link's delay";
    EXPECT_FALSE(f.match->gm(i)->isGameOver);
    EXPECT_EQ(f.match->gm(i)->playerControllers.size(), static_cast<size_t>(kRoomSize));
  }
}

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(QuickMatch, QuickMatchUnderImpairment, ::testing::ValuesIn(kConditions),
                         CaseName<Condition>);

struct CutCase {
  const char* name;
  size_t cut;
  /// Cut in the frame the master announces, so the announcement is lost with the link; otherwise half a
  /// second into the countdown every peer saw, with the clock already started.
  bool asAnnounced;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class LinkCutDuringCountdown : public ::testing::TestWithParam<CutCase> {};

// The match rules: a participant that leaves keeps its combatant (the master then controls it), a master that
// leaves hands the start to the new master, and a lost connection goes back to the menu with the message.
TEST_P(LinkCutDuringCountdown, TheOthersStartAndPlayOnAndTheCutPlayerIsBackInTheMenu) {
  const CutCase& c = GetParam();
  ImpairedQuickMatch f(kConditions[0].link);
  ASSERT_TRUE(f.IntoTheMatch());
  std::vector<size_t> others;
  for (size_t i = 0; i < kPeers; ++i) {
    if (i != c.cut) others.push_back(i);
  }

  double announced = 0;
  if (c.asAnnounced) {
    ASSERT_TRUE(f.match->StepUntil([&] { return f.match->gm(0)->countdownStarted(); }, 20 * 60));
    ASSERT_FALSE(f.match->gm(0)->doneGameStart);
    announced = f.match->gm(0)->gameStartsIn;
  } else {
    ASSERT_TRUE(f.match->StepUntilRunning(kRoomSize));
    f.match->Step(30);
    for (size_t i = 0; i < kPeers; ++i) {
      ASSERT_GT(f.match->On(i, [&] { return f.match->gm(i)->countdown(); }), 0.0f) << "still counting down";
    }
  }
  const int32_t cutActor = f.client(c.cut).LocalActor();
  const int32_t orphan = f.match->CombatantViewOf(c.cut, kNames[c.cut]);
  ASSERT_NE(orphan, 0);
  f.Cut(c.cut);

  // The others: one master among them, the same countdown and clock origin, the countdown run out, and every
  // combatant still there, the cut player's included.
  const auto running = [&] {
    return std::all_of(others.begin(), others.end(), [&](size_t i) {
      const GameManager* manager = f.match->gm(i);
      return manager && manager->gameStarted && manager->startTime != 0 && f.countdownOverAt[i] > 0 &&
             f.client(i).PlayerCount() == static_cast<int>(others.size());
    });
  };
  ASSERT_TRUE(f.match->StepUntil(running, 20 * 60));
  const size_t first = others.front();
  EXPECT_TRUE(f.client(first).IsMaster());
  for (size_t i : others) {
    SCOPED_TRACE(kNames[i]);
    const GameManager& manager = *f.match->gm(i);
    EXPECT_EQ(manager.gameStartsIn, f.match->gm(first)->gameStartsIn);
    EXPECT_EQ(manager.startTime, f.match->gm(first)->startTime);
    EXPECT_LT(manager.startTime, manager.gameStartsIn);
    EXPECT_EQ(manager.playerControllers.size(), static_cast<size_t>(kRoomSize));
    EXPECT_FALSE(manager.isGameOver);
    EXPECT_LE(std::fabs(f.countdownOverAt[i] - f.countdownOverAt[first]),
              f.PairBound(first, i) + f.harness.frameTime());
  }
  if (c.asAnnounced) {
    EXPECT_GT(f.match->gm(first)->gameStartsIn, announced) << "the new master announced afresh";
    EXPECT_TRUE(f.match->gm(first)->doneGameStart) << "the new master wrote \"started\"";
  }
  ASSERT_NE(f.client(first).FindObject(orphan), nullptr) << "the cut player's combatant stays";
  EXPECT_EQ(f.client(first).ControllerOf(orphan), f.client(first).LocalActor());

  // The match goes on: streams keep coming from whoever controls each combatant now.
  const auto before = f.Written();
  f.match->Step(3 * 60);
  const auto after = f.Written();
  f.match->Step(60);
  EXPECT_TRUE(f.StreamsArrived(before, after, others, kConditions[0].link.loss));
  EXPECT_TRUE(Testing::StreamsInOrder({&f.logs[0], &f.logs[1], &f.logs[2]}));
  EXPECT_GT(after.at({orphan, f.client(first).LocalActor()}), 10) << "the master streams the orphan";
  EXPECT_GT(after.at({orphan, cutActor}), 0) << "its owner streamed it until the cut";
  EXPECT_TRUE(f.ClocksWithinBounds());
  for (size_t i : others) {
    EXPECT_FALSE(f.match->gm(i)->isGameOver);
    EXPECT_EQ(f.match->gm(i)->playerControllers.size(), static_cast<size_t>(kRoomSize));
  }

  // The cut player is back in the menu with the message, and the menu connects again.
  GameApplication& gone = f.harness.peer(c.cut);
  ASSERT_TRUE(f.match->StepUntil([&] { return gone.scene().name() == GameContent::kMainMenuScene; }, 10 * 60));
  EXPECT_EQ(gone.dataCarrier().message, GameManager::kDisconnectedMessage);
  EXPECT_EQ(gone.match().instance, nullptr);
  const auto inLobby = [&] { return gone.net().client().IsConnectedAndReady() && gone.net().client().InLobby(); };
  EXPECT_TRUE(f.match->StepUntil(inLobby, 10 * 60));
  EXPECT_FALSE(gone.net().client().InRoom());
}

INSTANTIATE_TEST_SUITE_P(QuickMatch, LinkCutDuringCountdown,
                         ::testing::Values(CutCase{"NonMasterMidCountdown", 2, false},
                                           CutCase{"MasterMidCountdown", 0, false},
                                           CutCase{"MasterAsItAnnounces", 0, true}),
                         CaseName<CutCase>);

}  // namespace
}  // namespace Orvane
