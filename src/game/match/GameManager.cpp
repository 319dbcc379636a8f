#include "game/match/GameManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameMap.h"
#include "game/session/DataCarrier.h"
#include "game/session/GameApplication.h"
#include "game/session/NetworkView.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace {

NetSession& Session() { return GameApplication::Current().net(); }

template <class F, class... A>
void CallHook(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

/// Points `out` at `key` of `table` when present as a T (else null). False when present with another type: the
/// caller then abandons the handling, and the next change handles it afresh.
template <class T>
bool ReadIfPresent(const Net::Hashtable& table, const char* key, const T*& out) {
  out = nullptr;
  if (!table.count(key)) return true;
  out = Net::FindAs<T>(table, key);
  return out != nullptr;
}

Net::Hashtable Scores(const Net::Vec3& score) {
  return {{"kills", Net::Value(int32_t{Engine::Mathf::RoundToInt(score.x)})},
          {"deaths", Net::Value(int32_t{Engine::Mathf::RoundToInt(score.y)})},
          {"otherScore", Net::Value(int32_t{Engine::Mathf::RoundToInt(score.z)})}};
}

}  // namespace

GameManager* GameManager::instance() { return GameApplication::Current().match().instance; }
bool GameManager::isDraw() { return GameApplication::Current().match().isDraw; }
void GameManager::SetIsDraw(bool draw) { GameApplication::Current().match().isDraw = draw; }

float GameManager::countdown() const { return static_cast<float>(gameStartsIn - Session().ServerTime()); }

void GameManager::Awake() {
  RegisterMethod("CheckIfAllPlayersReady", &GameManager::CheckIfAllPlayersReady);
  RegisterMethod("CheckPlayersLeft", &GameManager::CheckPlayersLeft);
  RegisterMethod("SomeoneDied", &GameManager::SomeoneDied);

  GameApplication& game = static_cast<GameApplication&>(app());
  game.match().instance = this;

  Engine::Prefs& prefs = game.prefs();
  if (!prefs.HasKey(StoredKeys::kSelectedPlayerName)) {
    prefs.SetString(StoredKeys::kSelectedPlayerName, StoredKeys::kDefaultPlayerTemplate);
  }
  playerTemplate = prefs.GetString(StoredKeys::kSelectedPlayerName);

  const Net::Hashtable& room = game.net().client().RoomProperties();
  hasBots = room.count("botNames") > 0;
  if (hasBots) {
    if (const auto* names = Net::FindAs<std::vector<std::string>>(room, "botNames")) bn = *names;
    if (const auto* scores = Net::FindAs<std::vector<Net::Vec3>>(room, "botScores")) bs = *scores;
    if (const auto* characters = Net::FindAs<std::vector<int32_t>>(room, "botCharacters")) bc = *characters;
    bots = GenerateBotPlayers();
  }

  game.device().sleepTimeout = Engine::Device::kNeverSleep;
}

void GameManager::Start() {
  SetIsDraw(false);
  CallHook(hooks.giveCameraManager, *this);
  CallHook(hooks.setMobileControls, useMobileControls);

  chosenMap = app().prefs().GetInt(StoredKeys::kMap);
  for (size_t i = 0; i < maps.size(); ++i) {
    if (maps[i]) maps[i]->object().SetActive(static_cast<int>(i) == chosenMap);
  }

  Ready();
  InvokeRepeating("CheckIfAllPlayersReady", 1.0f, 0.5f);
  InvokeRepeating("CheckPlayersLeft", 2.0f, 0.5f);
}

void GameManager::OnDestroy() {
  auto& slot = static_cast<GameApplication&>(app()).match();
  if (slot.instance == this) slot.instance = nullptr;
}

void GameManager::Ready() {
  if (NetPlayerPtr local = Session().LocalPlayer()) local->SetCustomProperties({{"score", Net::Value(int32_t{0})}});
  Spawn();
  if (hasBots && Session().client().IsMaster()) {
    for (size_t i = 0; i < bn.size(); ++i) SpawnBot(static_cast<int>(i));
  }
}

void GameManager::CheckIfAllPlayersReady() {
  if (isGameOver || startingCountdownStarted) return;
  for (const NetPlayerPtr& player : Session().RealPlayers()) {
    if (player->GetInt("score") == -1) return;
  }
  if (Session().client().IsMaster()) StartGamePrepare();
}

void GameManager::StartGamePrepare() {
  Session().client().SetRoomProperties({{"gameStartsIn", Net::Value(Session().ServerTime() + preparationTime)}});
}

void GameManager::StartGameTimer() {
  const double now = Session().ServerTime();
  if (now < 0.0001) {
    startRoundWhenTimeIsSynced = true;
    return;
  }
  startRoundWhenTimeIsSynced = false;
  Session().client().SetRoomProperties({{"gameStartTime", Net::Value(now)}});
}

void GameManager::CheckPlayersLeft() {
  if (GetPlayerList().size() <= 1 && Session().client().MaxPlayers() >= 2) {
    Session().client().SetRoomProperties({{"gameStartTime", Net::Value(0.0)}});
  }
}

void GameManager::Update() {
  if (isGameOver) return;

  if (startingCountdownStarted && playerControllers.size() >= 2 && !gameStarted && !doneGameStart) {
    if (Session().client().IsMaster()) {
      doneGameStart = true;
      Session().client().SetRoomProperties({{"started", Net::Value(true)}});
      StartGameTimer();
    }
    CancelInvoke("CheckIfAllPlayersReady");
  }

  if (!gameStarted && playerRankings.empty()) {
    const bool* started = Net::FindAs<bool>(Session().client().RoomProperties(), "started");
    if (!started) return;
    gameStarted = *started;
  }

  if (startRoundWhenTimeIsSynced) StartGameTimer();

  elapsedTime = Session().ServerTime() - startTime;
  remainingTime = static_cast<int>(elapsedTime);

  if (Session().client().IsMaster() && playerControllers.size() <= 1 && gameStarted && !isGameOver) DecideEnd();

  if (!playerRankings.empty()) isGameOver = true;
  if (playerControllers.size() <= 1 && gameStarted) isGameOver = true;
}

void GameManager::DecideEnd() {
  SetIsDraw(true);
  const std::vector<NetPlayerPtr> sorted = SortPlayersByScore();
  std::vector<std::string> rankings;
  for (const NetPlayerPtr& player : sorted) rankings.push_back(player->name());
  if (sorted.size() < 2) SetIsDraw(false);
  Session().client().SetRoomProperties({{"rankings", Net::Value(rankings)}, {"draw", Net::Value(isDraw())}});
}

void GameManager::QuitMatch() { Session().client().LeaveRoom(); }

GameMap* GameManager::ChosenMap() const {
  if (chosenMap < 0 || static_cast<size_t>(chosenMap) >= maps.size()) return nullptr;
  return maps[static_cast<size_t>(chosenMap)];
}

bool GameManager::TakeSpawnPoint(const char* logName, int& index, Engine::Vec3& position) {
  GameMap* map = ChosenMap();
  if (!map) {
    Engine::Log::Current().Error("No map at index ", chosenMap, "; nothing is spawned.");
    return false;
  }
  std::vector<Engine::Transform*>& points = map->playerSpawnPoints;
  if (points.empty()) {
    // Every point of this peer's copy is taken: the centre of the playing area keeps the match playable.
    Engine::Log::Current().Warning("No player spawn point left on map ", chosenMap, "; spawning at its centre.");
    position = {map->boundOffset.x, map->boundOffset.y, 0.0f};
    return true;
  }
  index = app().random().Range(0, static_cast<int>(points.size()));
  Engine::Log::Current().Info(logName, index);
  position = points[static_cast<size_t>(index)]->position();
  points.erase(points.begin() + index);
  return true;
}

void GameManager::Spawn() {
  Engine::Vec3 position(0.0f);
  if (!TakeSpawnPoint("playerspawnpoint", playerspawnpoint, position)) return;
  Engine::Object* combatant = Session().Instantiate(playerTemplate, position, Engine::Quat(1, 0, 0, 0));
  ourPlayer = combatant ? combatant->GetComponent<PlayerController>() : nullptr;
}

void GameManager::SpawnBot(int bot) {
  if (!Session().client().IsMaster()) return;
  Engine::Vec3 position(0.0f);
  if (!TakeSpawnPoint("aispawnpoint", aispawnpoint, position)) return;
  Session().Instantiate(AITemplate, position, Engine::Quat(1, 0, 0, 0), {int32_t{bot}}, true);
}

std::vector<NetPlayerPtr> GameManager::GenerateBotPlayers() {
  if (!hasBots) return bots;
  if (bots.empty()) {
    // The three arrays are written together with equal lengths; anything else is abandoned until the next change.
    if (bs.size() < bn.size() || bc.size() < bn.size()) return bots;
    std::vector<NetPlayerPtr> created;
    for (size_t i = 0; i < bn.size(); ++i) {
      Net::Hashtable properties = Scores(bs[i]);
      properties["bot"] = Net::Value(int32_t{0});
      properties["character"] = Net::Value(bc[i]);
      created.push_back(std::make_shared<NetPlayer>(Session(), bn[i], std::move(properties)));
    }
    return created;
  }
  if (bs.size() < bots.size()) return bots;
  for (size_t i = 0; i < bots.size(); ++i) bots[i]->SetCustomProperties(Scores(bs[i]));
  return bots;
}

std::vector<NetPlayerPtr> GameManager::GetPlayerList() {
  std::vector<NetPlayerPtr> players = Session().RealPlayers();
  if (hasBots) players.insert(players.end(), bots.begin(), bots.end());
  return players;
}

std::vector<NetPlayerPtr> GameManager::SortPlayersByScore() {
  std::vector<NetPlayerPtr> players = GetPlayerList();
  std::sort(players.begin(), players.end(), SortPlayers());
  return players;
}

PlayerController* GameManager::GetPlayerControllerOfPlayer(const std::string& name) {
  for (PlayerController* controller : playerControllers) {
    const NetPlayerPtr owner = controller->GetOwner();
    if (owner && owner->name() == name) return controller;
  }
  return nullptr;
}

void GameManager::UpdateBotStats() {
  std::vector<Net::Vec3> scores;
  for (const NetPlayerPtr& bot : bots) {
    scores.push_back({static_cast<float>(bot->GetInt("kills")), static_cast<float>(bot->GetInt("deaths")),
                      static_cast<float>(bot->GetInt("otherScore"))});
  }
  bs = scores;
  Session().client().SetRoomProperties({{"botScores", Net::Value(std::move(scores))}});
}

void GameManager::SomeoneDied(std::string dying, std::string killer) {
  CallHook(hooks.someoneKilledSomeone, dying, killer);
}

void GameManager::DoEmote(int id) {
  if (!ourPlayer || ourPlayer->isDead) return;
  if (auto* view = ourPlayer->object().GetComponent<NetworkView>()) {
    view->RPC("Emote", Net::RpcTarget::All, {int32_t{id}});
  }
}

void GameManager::AddPlayerController(PlayerController& controller) { playerControllers.push_back(&controller); }

void GameManager::RemovePlayerController(PlayerController& controller) {
  std::erase(playerControllers, &controller);
  if (ourPlayer == &controller) ourPlayer = nullptr;
}

void GameManager::OnRoomPropertiesUpdate(const Net::Hashtable& changed) {
  const Net::Hashtable& room = Session().client().RoomProperties();

  const double* startsIn = nullptr;
  if (!ReadIfPresent(changed, "gameStartsIn", startsIn)) return;
  if (startsIn) {
    startingCountdownStarted = true;
    gameStartsIn = *startsIn;
  }

  const double* start = nullptr;
  if (!ReadIfPresent(changed, "gameStartTime", start)) return;
  if (start) startTime = *start;

  const std::vector<std::string>* rankings = nullptr;
  if (!ReadIfPresent(changed, "rankings", rankings)) return;
  if (rankings) {
    const bool* draw = Net::FindAs<bool>(changed, "draw");
    if (!draw) return;
    playerRankings = *rankings;
    SetIsDraw(*draw);
  }

  const std::vector<std::string>* names = nullptr;
  if (!ReadIfPresent(changed, "botNames", names)) return;
  if (names) {
    const auto* current = Net::FindAs<std::vector<std::string>>(room, "botNames");
    if (!current) return;
    bn = *current;
    bots = GenerateBotPlayers();
  }

  const std::vector<Net::Vec3>* scores = nullptr;
  if (!ReadIfPresent(changed, "botScores", scores)) return;
  if (scores) {
    const auto* current = Net::FindAs<std::vector<Net::Vec3>>(room, "botScores");
    if (!current) return;
    bs = *current;
    bots = GenerateBotPlayers();
  }

  const std::vector<int32_t>* characters = nullptr;
  if (!ReadIfPresent(changed, "botCharacters", characters)) return;
  if (characters) {
    const auto* current = Net::FindAs<std::vector<int32_t>>(room, "botCharacters");
    if (!current) return;
    bc = *current;
    bots = GenerateBotPlayers();
  }
}

void GameManager::OnPlayerLeftRoom(const NetPlayer& player) {
  CallHook(hooks.displayLeftTheGame, player.name() + " left the match");
  if (hasBots) bots = GenerateBotPlayers();
  CallHook(hooks.updateBoards);
  CheckPlayersLeft();
}

void GameManager::OnMasterClientSwitched(const NetPlayer&) {
  if (!Session().client().RoomProperties().count("gameStartTime")) StartGameTimer();
}

void GameManager::OnLeftRoom() {
  DataCarrier::Current().message = "";
  DataCarrier::LoadScene(kMainMenuScene);
}

void GameManager::OnDisconnected(Net::DisconnectCause) {
  DataCarrier::Current().message = kDisconnectedMessage;
  DataCarrier::LoadScene(kMainMenuScene);
}

}  // namespace Orvane
