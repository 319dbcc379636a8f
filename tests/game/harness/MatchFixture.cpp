#include "game/harness/MatchFixture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/PlayerController.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"

namespace Orvane::Testing {

namespace {
// The limit of each single wait, in frames. Joining and starting chain several waits, so together
// they may take several times as many.
constexpr int kFrames = 600;
}

// Bots take the catalog's characters in turn: with 3 characters, 5 bots get 0, 1, 2, 0, 1. If the
// catalog cannot be loaded or is empty, the count falls back to 1, which avoids a modulo by zero
// and gives every bot character 0.
MatchRoomSetup MatchRoomSetup::Of(std::vector<std::string> humans, std::vector<std::string> bots) {
  MatchRoomSetup setup;
  setup.humans = std::move(humans);
  setup.botNames = std::move(bots);
  std::string error;
  const auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error);
  const size_t count = characters && !characters->empty() ? characters->size() : 1;
  for (size_t i = 0; i < setup.botNames.size(); ++i) setup.botCharacters.push_back(static_cast<int32_t>(i % count));
  return setup;
}

void MatchFixture::RegisterContent(GameApplication& app) {
  GameContent::Register(app);
  // As the main menu's character selector would have before any match.
  std::string error;
  // When loading fails, the carrier keeps the list it had and the error text is dropped.
  if (auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error)) {
    app.dataCarrier().characters = std::move(*characters);
  }
  // Registered only if the content brought no scene of that name, so a real main menu is not
  // replaced.
  if (!app.scenes().Has(GameManager::kMainMenuScene)) {
    app.scenes().Register(GameManager::kMainMenuScene, [](Engine::Scene& s) { s.CreateObject("MainMenuStandIn"); });
  }
}

MatchFixture::MatchFixture(std::vector<GameApplication*> peers, StepUntilFn stepUntil)
    : peers_(std::move(peers)), stepUntil_(std::move(stepUntil)) {}

// The step function holds a reference to the harness, so the harness must outlive this fixture.
// Peers are added here with the match content registered; the other constructor takes them ready
// made.
MatchFixture::MatchFixture(MultiPeerHarness& harness, size_t humanCount)
    : stepUntil_([&harness](const std::function<bool()>& done, int maxFrames) {
        return harness.StepUntil(done, maxFrames);
      }) {
  for (size_t i = 0; i < humanCount; ++i) peers_.push_back(&harness.AddPeer(&MatchFixture::RegisterContent));
}

bool MatchFixture::JoinRoom(const MatchRoomSetup& setup) {
  names_ = setup.humans;
  for (size_t i = 0; i < peers_.size(); ++i) {
    peers_[i]->net().client().SetLocalName(setup.humans.at(i));
    peers_[i]->net().client().Connect("0.1");
  }
  auto all = [&](auto test) { return std::all_of(peers_.begin(), peers_.end(), test); };
  if (!StepUntil([&] { return all([](GameApplication* p) { return p->net().client().IsConnectedAndReady(); }); },
                 kFrames)) {
    return false;
  }
  const Net::Hashtable expected = MatchProtocol::QuickMatchFilter(setup.roomMap);
  const int maxPlayers =
      setup.maxPlayers ? setup.maxPlayers : static_cast<int>(setup.humans.size() + setup.botNames.size());
  peers_[0]->net().client().CreateRoom("", MatchProtocol::QuickMatchRoom(maxPlayers, setup.roomMap));
  if (!StepUntil([&] { return peers_[0]->net().client().InRoom(); }, kFrames)) return false;
  for (size_t i = 1; i < peers_.size(); ++i) {
    peers_[i]->net().client().JoinRandomRoom(expected);
    if (!StepUntil([&] { return peers_[i]->net().client().InRoom(); }, kFrames)) return false;
  }

  if (!setup.botNames.empty()) {
    std::vector<Engine::Vec3> scores(setup.botNames.size());
    peers_[0]->net().client().SetRoomProperties({{"botNames", Net::Value(setup.botNames)},
                                                 {"botScores", Net::Value(scores)},
                                                 {"botCharacters", Net::Value(setup.botCharacters)}});
  }
  for (GameApplication* p : peers_) {
    p->net().client().SetPlayerProperties(p->net().client().LocalActor(),
                                          {{"score", Net::Value(int32_t{-1})},
                                           {"kills", Net::Value(int32_t{0})},
                                           {"deaths", Net::Value(int32_t{0})},
                                           {"otherScore", Net::Value(int32_t{0})},
                                           {"character", Net::Value(int32_t{p->dataCarrier().chosenCharacter})}});
  }
  const int players = static_cast<int>(peers_.size());
  return StepUntil(
      [&] {
        return all([&](GameApplication* p) {
          const auto& client = p->net().client();
          if (client.PlayerCount() != players) return false;
          if (!setup.botNames.empty() && !client.RoomProperties().count("botCharacters")) return false;
          return std::all_of(client.Players().begin(), client.Players().end(),
                             [](const Net::Player& pl) { return pl.props.count("character") > 0; });
        });
      },
      kFrames);
}

bool MatchFixture::LoadMatch() {
  // The room is closed before the level loads, so nobody joins halfway. Only peer 0 asks for the
  // level; the wait then covers all peers, each of which must be in the scene and have its match
  // manager.
  peers_[0]->net().client().SetRoomOpen(false);
  peers_[0]->net().client().LoadLevel(GameContent::kMatchScene);
  return StepUntil(
      [&] {
        return std::all_of(peers_.begin(), peers_.end(), [](GameApplication* p) {
          return p->scene().name() == GameContent::kMatchScene && p->match().instance != nullptr;
        });
      },
      kFrames);
}

// The steps are joined by &&, so the first that fails ends the start and the later ones do not
// run.
bool MatchFixture::StartMatch(const MatchRoomSetup& setup) {
  return JoinRoom(setup) && LoadMatch() &&
         StepUntil(
             [&] {
               return std::all_of(peers_.begin(), peers_.end(), [](GameApplication* p) {
                 return p->match().instance && p->match().instance->gameStarted;
               });
             },
             kFrames);
}

// Null until that peer's match scene has created its manager.
GameManager* MatchFixture::gm(size_t index) { return peer(index).match().instance; }

// Looks for the peer that controls the view and destroys the object there. Peers that do not know
// the view or do not control it are passed over; false means that no peer controls it or that the
// destruction was refused.
bool MatchFixture::DestroyFromController(int32_t viewId) {
  for (size_t i = 0; i < peers_.size(); ++i) {
    NetworkView* view = peers_[i]->net().FindView(viewId);
    if (!view || !On(i, [&] { return view->IsMine(); })) continue;
    return On(i, [&] { return peers_[i]->net().Destroy(view->object()); });
  }
  return false;
}

// 0 stands for no combatant, whether the manager or the player's controller is missing;
// DefeatInTurn relies on this.
int32_t MatchFixture::CombatantViewOf(size_t index, const std::string& name) {
  return On(index, [&]() -> int32_t {
    PlayerController* controller = gm(index) ? gm(index)->GetPlayerControllerOfPlayer(name) : nullptr;
    if (!controller) return 0;
    return controller->object().GetComponent<NetworkView>()->viewId;
  });
}

void MatchFixture::AddDeaths(const std::string& name, int deaths) {
  for (size_t i = 0; i < peers_.size(); ++i) {
    On(i, [&] {
      GameManager* manager = gm(i);
      if (!manager) return;
      for (const NetPlayerPtr& player : manager->GetPlayerList()) {
        if (player->name() != name) continue;
        // Every peer lists every player, but just one may write the new count: the master for a
        // synthetic player, the player's own peer for a human. Without this test each peer would
        // write the change.
        const bool owns = player->isSynthetic() ? peers_[i]->net().client().IsMaster() : player->isLocal();
        if (!owns) continue;
        player->SetCustomProperties({{"deaths", Net::Value(int32_t{player->GetInt("deaths") + deaths})}});
        if (player->isSynthetic()) manager->UpdateBotStats();
      }
    });
  }
}

// -1 means that the peer has no manager or does not list the name, which keeps it apart from a
// real count of 0.
int MatchFixture::DeathsOf(size_t index, const std::string& name) {
  return On(index, [&] {
    GameManager* manager = gm(index);
    if (!manager) return -1;
    for (const NetPlayerPtr& player : manager->GetPlayerList()) {
      if (player->name() == name) return player->GetInt("deaths");
    }
    return -1;
  });
}

bool MatchFixture::StepUntilRunning(size_t combatants) {
  return StepUntil(
      [&] {
        return std::all_of(peers_.begin(), peers_.end(), [&](GameApplication* p) {
          const GameManager* manager = p->match().instance;
          // The number of combatants must match exactly, and a start time of 0 is taken as a clock
          // not yet set.
          return manager && manager->gameStarted && manager->playerControllers.size() == combatants &&
                 manager->startTime != 0;
        });
      },
      kFrames);
}

::testing::AssertionResult MatchFixture::OneCountdownAndClock() {
  // Compares each peer with peer 0 and stops at the first difference, naming the peer and both
  // values. Start times must be equal, with no tolerance, since they are shared values and not
  // local measurements.
  const GameManager* master = gm(0);
  if (!master) return ::testing::AssertionFailure() << "the master has no match manager";
  for (size_t p = 0; p < peers_.size(); ++p) {
    const GameManager* manager = gm(p);
    if (!manager) return ::testing::AssertionFailure() << "peer " << p << " has no match manager";
    if (!manager->countdownStarted()) return ::testing::AssertionFailure() << "peer " << p << " saw no countdown";
    if (manager->gameStartsIn != master->gameStartsIn) {
      return ::testing::AssertionFailure() << "peer " << p << " counts down to " << manager->gameStartsIn
                                           << ", the master to " << master->gameStartsIn;
    }
    if (manager->startTime != master->startTime) {
      return ::testing::AssertionFailure() << "peer " << p << " starts its clock at " << manager->startTime
                                           << ", the master at " << master->startTime;
    }
    // The flag must be set on peer 0 and on no other, which shows that a single peer announced the
    // start.
    if (manager->doneGameStart != (p == 0)) {
      return ::testing::AssertionFailure() << "peer " << p << (p ? " wrote" : " did not write") << " \"started\"";
    }
  }
  // Strictly earlier: a clock that starts at the very moment the countdown ends also fails.
  if (!(master->startTime < master->gameStartsIn)) {
    return ::testing::AssertionFailure() << "the clock started at " << master->startTime
                                         << ", not before the countdown's end at " << master->gameStartsIn;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchFixture::ClocksAgree(float tolerance) {
  // No frame runs between the readings, so a difference is a real offset between the peers. Every
  // peer must already have its match manager.
  for (size_t p = 0; p < peers_.size(); ++p) {
    const float difference = std::fabs(gm(p)->timeElapsed() - gm(0)->timeElapsed());
    if (difference > tolerance) {
      return ::testing::AssertionFailure() << "peer " << p << "'s match clock is " << difference
                                           << " s off the master's";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchFixture::DefeatInTurn(const std::vector<std::string>& names, size_t observer) {
  // Each name goes through two steps, and both must reach every peer before the next name's turn:
  // first the death is scored, then the combatant is removed. Waiting in between keeps a peer from
  // seeing the removal before the score.
  for (const std::string& name : names) {
    // Checked at the start of each turn only, so the last defeat may end the match.
    if (gm(0)->isGameOver) return ::testing::AssertionFailure() << "the match ended before " << name << "'s turn";
    const int before = DeathsOf(observer, name);
    if (before < 0) return ::testing::AssertionFailure() << name << " is not in the match list";
    AddDeaths(name, 1);
    const bool scored = StepUntil(
        [&] {
          for (size_t p = 0; p < peers_.size(); ++p) {
            if (DeathsOf(p, name) != before + 1) return false;
          }
          return true;
        },
        kFrames);
    if (!scored) return ::testing::AssertionFailure() << name << "'s death did not reach every peer";
    const int32_t view = CombatantViewOf(observer, name);
    if (view == 0) return ::testing::AssertionFailure() << name << " has no combatant";
    // Worked out before the destruction, because afterwards the observer's list may already be
    // shorter: with 4 combatants every peer must come down to 3.
    const size_t alive = gm(observer)->playerControllers.size() - 1;
    if (!DestroyFromController(view)) return ::testing::AssertionFailure() << "no peer controls " << name;
    const bool removed = StepUntil(
        [&] {
          return std::all_of(peers_.begin(), peers_.end(), [&](GameApplication* p) {
            return p->match().instance && p->match().instance->playerControllers.size() == alive;
          });
        },
        kFrames);
    if (!removed) return ::testing::AssertionFailure() << name << "'s combatant did not leave every peer";
  }
  return ::testing::AssertionSuccess();
}

bool MatchFixture::StepUntilAllRanked() {
  return StepUntil(
      [&] {
        return std::all_of(peers_.begin(), peers_.end(), [](GameApplication* p) {
          const GameManager* manager = p->match().instance;
          // Both are required, because the flag alone does not show that the rankings RankedAlike
          // reads are there.
          return manager && manager->isGameOver && !manager->playerRankings.empty();
        });
      },
      kFrames);
}

::testing::AssertionResult MatchFixture::RankedAlike(const std::string& winner,
                                                     const std::vector<std::string>& participants) {
  // A copy of the master's list, against which the other peers are compared. At least one
  // participant must be given, as the first entry is read once the sizes match.
  const std::vector<std::string> rankings = gm(0)->playerRankings;
  if (rankings.size() != participants.size()) {
    return ::testing::AssertionFailure() << rankings.size() << " ranked, " << participants.size() << " took part";
  }
  if (rankings.front() != winner) return ::testing::AssertionFailure() << rankings.front() << " ranked first";
  // Equal sizes and equal sets together rule out duplicates: A, A, B has the size of A, B, C but
  // not its set.
  if (std::set<std::string>(rankings.begin(), rankings.end()) !=
      std::set<std::string>(participants.begin(), participants.end())) {
    return ::testing::AssertionFailure() << "the rankings do not name every participant once";
  }
  for (size_t p = 0; p < peers_.size(); ++p) {
    if (!gm(p)->isGameOver) return ::testing::AssertionFailure() << "peer " << p << " plays on";
    // Compares the order as well as the names.
    if (gm(p)->playerRankings != rankings) {
      return ::testing::AssertionFailure() << "peer " << p << " holds other rankings";
    }
    if (On(p, [] { return GameManager::isDraw(); })) return ::testing::AssertionFailure() << "peer " << p << " drew";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace Orvane::Testing
