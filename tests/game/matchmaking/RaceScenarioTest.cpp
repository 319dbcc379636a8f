// The way into a match under races, seeded: 3 to 6 players in the real menu on a loopback link with latency,
// jitter and loss, bots on, press Match, cancel, leave their match and lose their connection at random moments;
// then the presses stop and everyone settles. After every frame:
// - only a peer that believes itself master sends the bot arrays;
// - no room holds more participants and bots than its maximum for longer than a join's round trip (a join that
//   crossed the master's last bot gives its place back);
// - every peer in a match has the master's bots, and the master's participants once both agree with the service
//   on who is in the room; every bot combatant has an owner;
// - nobody waits in a closed room in the menu, and nobody is in a room after cancelling (a cancel while the join
//   is on its way included);
// and in the end each peer is in a match, or idle in the menu (with the message when a lost connection ended its
// match). A failing seed names itself; ORVANE_RACE_SEED=<seed> runs that seed alone, with the peers' logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/PlayerController.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/matchmaking/Connector.h"
#include "game/session/MatchProtocol.h"
#include "net/server/Room.h"
#include "net/server/ServerCore.h"
#include "net/wire/MessageCodec.h"

namespace Orvane {
namespace {

namespace P = MatchProtocol;
using Testing::MultiPeerHarness;

constexpr double kFrameTime = 1.0 / 15.0;
constexpr double kActingSeconds = 5.0;
constexpr double kSettleSeconds = 16.0;
constexpr int kBlocks = 8;
constexpr int kSeedsPerBlock = 25;

// What one seed draws: the link, the players and the menu's tuning.
struct RaceSetup {
  explicit RaceSetup(uint64_t seed) : random(seed) {
    link.latency = Uniform(0.01, 0.1);
    link.jitter = Uniform(0.0, 0.08);
    link.loss = Uniform(0.0, 0.1);
    link.seed = seed;
    players = Int(3, 6);
    requiredPlayers = Int(3, 6);
    startCreatingBotsAfter = static_cast<float>(Uniform(0.2, 1.5));
    minBotCreationTime = static_cast<float>(Uniform(0.1, 0.5));
    maxBotCreationTime = minBotCreationTime + static_cast<float>(Uniform(0.0, 0.5));
  }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  bool Chance(double perSecond) { return Uniform(0.0, 1.0) < perSecond * kFrameTime; }

  std::mt19937_64 random;
  Net::LoopbackSettings link;
  int players;
  int requiredPlayers;
  float startCreatingBotsAfter;
  float minBotCreationTime;
  float maxBotCreationTime;
};

class RaceRun {
 public:
  explicit RaceRun(uint64_t seed) : seed_(seed), setup_(seed), harness_(setup_.link, kFrameTime) {
    for (int i = 0; i < setup_.players; ++i) {
      GameApplication& app = harness_.AddPeer([&](GameApplication& a) {
        GameContent::Register(a);
        a.scenes().LoadSceneImmediately(GameContent::kMainMenuScene);
        a.net().client().SetLocalName("P" + std::to_string(i));
        // The first attempt at once rather than after the usual 2 s: those frames would only wait.
        a.scene().FindObjectOfType<Connector>()->curConnectDelay = Connector::kConnectRetryDelay;
      });
      app.random().Seed(seed * 16 + static_cast<uint64_t>(i));
      if (!Verbose()) app.log().SetConsoleLevel(Base::LogLevel::Off);
    }
    exits_.resize(harness_.peerCount(), Exit::None);
    closedSince_.resize(harness_.peerCount(), -1.0);
    cancelled_.resize(harness_.peerCount(), false);
    harness_.network().SetPacketHook([this](Net::LoopbackPacket& packet) { return WatchBotWrites(packet), true; });
  }

  static bool Verbose() { return std::getenv("ORVANE_RACE_SEED") != nullptr; }

  /// Empty when every invariant held and everyone settled; otherwise what went wrong, where.
  std::string Run() {
    const int acting = static_cast<int>(kActingSeconds / kFrameTime);
    const int settling = static_cast<int>(kSettleSeconds / kFrameTime);
    int settledFrames = 0;
    for (int frame = 0; frame < acting + settling; ++frame) {
      Tune();
      if (frame < acting) Act();
      harness_.Step();
      if (std::string broken = CheckInvariants(); !broken.empty()) return At(broken);
      if (frame >= acting) {
        settledFrames = AllSettled() ? settledFrames + 1 : 0;
        if (settledFrames >= 10) {
          if (Verbose()) {
            int inMatch = 0;
            for (size_t i = 0; i < harness_.peerCount(); ++i) inMatch += Match(i) != nullptr;
            std::fprintf(stderr,
                         "race seed %llu settled after %d frames: %d of %d players in a match; %d link cuts, "
                         "%d cancels, %d quits, %d bot writes, %d overfilled rooms\n",
                         static_cast<unsigned long long>(seed_), frame + 1, inMatch, setup_.players, cuts_, cancels_,
                         quits_, botWrites_, overfulls_);
          }
          return CheckEnd();
        }
      }
    }
    return At("not settled: " + Unsettled());
  }

 private:
  enum class Exit { None, LostConnectionInMatch, QuitMatch };

  GameApplication& peer(size_t i) { return harness_.peer(i); }
  Net::RoomClient& client(size_t i) { return peer(i).net().client(); }
  bool InScene(size_t i, const char* scene) { return peer(i).scene().name() == scene; }
  GameManager* Match(size_t i) {
    return InScene(i, GameContent::kMatchScene) && client(i).InRoom() ? peer(i).match().instance : nullptr;
  }
  Connector* Menu(size_t i) {
    return InScene(i, GameContent::kMainMenuScene) ? peer(i).scene().FindObjectOfType<Connector>() : nullptr;
  }
  bool IdleInMenu(size_t i) {
    return Menu(i) && client(i).IsConnectedAndReady() && client(i).InLobby() && !client(i).InRoom();
  }
  double Now() { return harness_.network().Clock().Now(); }
  std::string At(const std::string& what) {
    std::ostringstream out;
    out << "race seed " << seed_ << " at " << Now() << " s (" << setup_.players << " players, rooms of "
        << setup_.requiredPlayers << "): " << what << "  [replay: ORVANE_RACE_SEED=" << seed_ << "]";
    return out.str();
  }

  // A menu that comes back after a match is built from the shipped data: give it the seed's tuning again.
  void Tune() {
    for (size_t i = 0; i < harness_.peerCount(); ++i) {
      if (Connector* c = Menu(i)) {
        c->requiredPlayers = setup_.requiredPlayers;
        c->startCreatingBotsAfter = setup_.startCreatingBotsAfter;
        c->minBotCreationTime = setup_.minBotCreationTime;
        c->maxBotCreationTime = setup_.maxBotCreationTime;
      }
    }
  }

  void Act() {
    for (size_t i = 0; i < harness_.peerCount(); ++i) {
      Engine::Application::Scope scope(peer(i));
      if (client(i).IsConnected() && setup_.Chance(0.05)) {
        if (Match(i)) exits_[i] = Exit::LostConnectionInMatch;
        harness_.network().CutLink(harness_.LinkOf(i));
        ++cuts_;
        continue;
      }
      if (GameManager* match = Match(i)) {
        if (setup_.Chance(0.1)) {
          exits_[i] = Exit::QuitMatch;
          match->QuitMatch();
          ++quits_;
        }
      } else if (IdleInMenu(i)) {
        if (setup_.Chance(1.5)) {
          cancelled_[i] = false;
          Menu(i)->FindMatch();
        }
      } else if (Menu(i) && client(i).GetRoomState() != Net::RoomState::None && setup_.Chance(0.4)) {
        Menu(i)->CancelMatchmaking();
        cancelled_[i] = true;
        ++cancels_;
      }
      if (client(i).InRoom()) exits_[i] = Exit::None;
    }
  }

  // Runs as each packet is sent, so the sender's own view of the room is the one that decided the write.
  void WatchBotWrites(const Net::LoopbackPacket& packet) {
    if (!packet.toServer || packet.channel != Net::Channel::Reliable) return;
    const std::optional<size_t> sender = harness_.PeerOfLink(packet.client);
    if (!sender) return;
    auto decoded = Net::MessageCodec::DecodeClient(packet.bytes);
    const auto* write = decoded ? std::get_if<Net::Msg::SetRoomProps>(&decoded.Value()) : nullptr;
    if (!write || !(write->props.count(P::kBotNames) || write->props.count(P::kBotCharacters))) return;
    ++botWrites_;
    if (!client(*sender).IsMaster()) {
      botWriteFaults_.push_back("P" + std::to_string(*sender) + " sent the bot arrays without being master");
    }
  }

  const Net::Room* ServerRoomOf(size_t i) {
    return client(i).InRoom() ? harness_.network().Server().FindRoom("0.1", client(i).RoomName()) : nullptr;
  }

  static size_t BotCount(const Net::Room& room) {
    const auto* names = Net::FindAs<std::vector<std::string>>(room.props, P::kBotNames);
    return names ? names->size() : 0;
  }

  std::set<int32_t> ActorsSeenBy(size_t i) {
    std::set<int32_t> actors;
    for (const Net::Player& player : client(i).Players()) actors.insert(player.actor);
    return actors;
  }

  std::optional<size_t> PeerOfActor(const Net::Room& room, int32_t actor) {
    auto member = room.members.find(actor);
    return member == room.members.end() ? std::nullopt : harness_.PeerOfLink(member->second.connection);
  }

  std::vector<std::string> ParticipantNames(size_t i) {
    Engine::Application::Scope scope(peer(i));
    std::vector<std::string> names;
    for (const NetPlayerPtr& player : peer(i).match().instance->GetPlayerList()) names.push_back(player->name());
    return names;
  }

  std::string CheckInvariants() {
    if (!botWriteFaults_.empty()) return botWriteFaults_.front();
    // A join learns of the crossing bot one way and tells the service the other way.
    const double overfullBound = 2 * (setup_.link.latency + setup_.link.jitter) + 4 * kFrameTime;
    std::set<std::string> overfullNow;
    for (size_t i = 0; i < harness_.peerCount(); ++i) {
      const Net::Room* room = ServerRoomOf(i);
      if (!room) continue;
      if (room->members.size() + BotCount(*room) > room->maxPlayers) {
        overfullNow.insert(room->name);
        if (!overfullSince_.count(room->name)) ++overfulls_;
        const double since = overfullSince_.emplace(room->name, Now()).first->second;
        if (Now() - since > overfullBound) {
          return "room " + room->name + " holds " + std::to_string(room->members.size()) + " participants and " +
                 std::to_string(BotCount(*room)) + " bots in " + std::to_string(room->maxPlayers) + " places";
        }
      }
    }
    std::erase_if(overfullSince_, [&](const auto& entry) { return !overfullNow.count(entry.first); });

    for (size_t i = 0; i < harness_.peerCount(); ++i) {
      if (std::string broken = CheckMatch(i); !broken.empty()) return broken;
      if (cancelled_[i] && client(i).InRoom()) return "P" + std::to_string(i) + " is in a room after cancelling";
      const bool waitsClosed = Menu(i) && client(i).InRoom() && !client(i).RoomOpen();
      if (!waitsClosed) {
        closedSince_[i] = -1.0;
      } else if (closedSince_[i] < 0) {
        closedSince_[i] = Now();
      } else if (Now() - closedSince_[i] > 2.0) {
        return "P" + std::to_string(i) + " waits in the closed room " + client(i).RoomName();
      }
    }
    return {};
  }

  std::string CheckMatch(size_t i) {
    GameManager* match = Match(i);
    if (!match) return {};
    const std::string who = "P" + std::to_string(i);
    {
      Engine::Application::Scope scope(peer(i));
      for (PlayerController* combatant : match->playerControllers) {
        if (combatant->isBot() && !combatant->GetOwner()) return who + " has a bot combatant without an owner";
      }
    }
    const Net::Room* room = ServerRoomOf(i);
    if (!room) return {};
    const std::optional<size_t> master = PeerOfActor(*room, room->master);
    if (!master || *master == i || !Match(*master)) return {};
    const GameManager& theirs = *Match(*master);
    if (match->bn != theirs.bn || match->bc != theirs.bc || match->bots.size() != theirs.bots.size()) {
      return who + " holds " + std::to_string(match->bn.size()) + " bots, the master P" + std::to_string(*master) +
             " " + std::to_string(theirs.bn.size());
    }
    std::set<int32_t> members;
    for (const auto& [actor, member] : room->members) members.insert(actor);
    if (ActorsSeenBy(i) != members || ActorsSeenBy(*master) != members) return {};  // a change on its way
    if (ParticipantNames(i) != ParticipantNames(*master)) return who + "'s participants differ from the master's";
    return {};
  }

  bool Settled(size_t i) { return Match(i) || IdleInMenu(i); }

  bool AllSettled() {
    for (size_t i = 0; i < harness_.peerCount(); ++i) {
      if (!Settled(i)) return false;
    }
    return true;
  }

  std::string Unsettled() {
    std::string out;
    for (size_t i = 0; i < harness_.peerCount(); ++i) {
      if (Settled(i)) continue;
      out += "P" + std::to_string(i) + " in " + peer(i).scene().name() + (client(i).InRoom() ? " in a room" : "") +
             (client(i).GetRoomState() == Net::RoomState::Joining ? " joining" : "") +
             (client(i).IsConnected() ? "" : " disconnected") + "; ";
    }
    return out;
  }

  std::string CheckEnd() {
    for (size_t i = 0; i < harness_.peerCount(); ++i) {
      if (!Menu(i) || exits_[i] != Exit::LostConnectionInMatch) continue;
      if (peer(i).dataCarrier().message != GameManager::kDisconnectedMessage) {
        return At("P" + std::to_string(i) + " lost its match to the connection without the message");
      }
    }
    return {};
  }

  uint64_t seed_;
  RaceSetup setup_;
  MultiPeerHarness harness_;
  std::vector<Exit> exits_;
  std::vector<double> closedSince_;
  /// Cancel was the peer's last press.
  std::vector<bool> cancelled_;
  std::map<std::string, double> overfullSince_;
  std::vector<std::string> botWriteFaults_;
  int cuts_ = 0, cancels_ = 0, quits_ = 0, overfulls_ = 0, botWrites_ = 0;
};

class RaceScenario : public ::testing::TestWithParam<int> {};

TEST_P(RaceScenario, EveryoneEndsInAMatchOrTheMenuAndThePeersAgreeAfterEveryFrame) {
  std::vector<uint64_t> seeds;
  if (const char* only = std::getenv("ORVANE_RACE_SEED")) {
    if (GetParam() != 0) GTEST_SKIP() << "ORVANE_RACE_SEED runs one seed";
    seeds.push_back(std::strtoull(only, nullptr, 10));
  } else {
    for (int i = 0; i < kSeedsPerBlock; ++i) seeds.push_back(static_cast<uint64_t>(GetParam() * kSeedsPerBlock + i));
  }
  for (uint64_t seed : seeds) {
    const std::string failure = RaceRun(seed).Run();
    EXPECT_EQ(failure, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RaceScenario, ::testing::Range(0, kBlocks), [](const auto& info) {
  return "Seeds" + std::to_string(info.param * kSeedsPerBlock) + "To" +
         std::to_string(info.param * kSeedsPerBlock + kSeedsPerBlock - 1);
});

}  // namespace
}  // namespace Orvane
