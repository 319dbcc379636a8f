#include "game/harness/MatchFixture.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/PlayerController.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/session/NetworkView.h"

namespace Orvane::Testing {

namespace {
constexpr int kFrames = 600;
}

MatchRoomSetup MatchRoomSetup::Of(std::vector<std::string> humans, std::vector<std::string> bots) {
  MatchRoomSetup setup;
  setup.humans = std::move(humans);
  setup.botNames = std::move(bots);
  for (size_t i = 0; i < setup.botNames.size(); ++i) setup.botCharacters.push_back(static_cast<int32_t>(i));
  return setup;
}

void MatchFixture::RegisterContent(GameApplication& app) {
  GameContent::Register(app);
  if (!app.scenes().Has(GameManager::kMainMenuScene)) {
    app.scenes().Register(GameManager::kMainMenuScene, [](Engine::Scene& s) { s.CreateObject("MainMenuStandIn"); });
  }
}

MatchFixture::MatchFixture(std::vector<GameApplication*> peers, StepUntilFn stepUntil)
    : peers_(std::move(peers)), stepUntil_(std::move(stepUntil)) {}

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
  const Net::Hashtable expected{{"isInMatchmaking", Net::Value(true)}, {"map", Net::Value(setup.roomMap)}};
  Net::RoomOptions options;
  options.maxPlayers = setup.maxPlayers ? setup.maxPlayers
                                        : static_cast<uint8_t>(setup.humans.size() + setup.botNames.size());
  options.props = {{"started", Net::Value(false)}, {"map", Net::Value(setup.roomMap)},
                   {"isInMatchmaking", Net::Value(true)}};
  options.lobbyKeys = {"isInMatchmaking"};
  peers_[0]->net().client().CreateRoom("", options);
  if (!StepUntil([&] { return peers_[0]->net().client().InRoom(); }, kFrames)) return false;
  for (size_t i = 1; i < peers_.size(); ++i) {
    peers_[i]->net().client().JoinRandomRoom(expected);
    if (!StepUntil([&] { return peers_[i]->net().client().InRoom(); }, kFrames)) return false;
  }

  if (!setup.botNames.empty()) {
    std::vector<Net::Vec3> scores(setup.botNames.size());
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

GameManager* MatchFixture::gm(size_t index) { return peer(index).match().instance; }

bool MatchFixture::DestroyFromController(int32_t viewId) {
  for (size_t i = 0; i < peers_.size(); ++i) {
    NetworkView* view = peers_[i]->net().FindView(viewId);
    if (!view || !On(i, [&] { return view->IsMine(); })) continue;
    return On(i, [&] { return peers_[i]->net().Destroy(view->object()); });
  }
  return false;
}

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
        const bool owns = player->isSynthetic() ? peers_[i]->net().client().IsMaster() : player->isLocal();
        if (!owns) continue;
        player->SetCustomProperties({{"deaths", Net::Value(int32_t{player->GetInt("deaths") + deaths})}});
        if (player->isSynthetic()) manager->UpdateBotStats();
      }
    });
  }
}

}  // namespace Orvane::Testing
