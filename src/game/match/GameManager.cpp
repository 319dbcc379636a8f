#include "game/match/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "game/combat/PlayerControls.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameMap.h"
#include "game/session/DataCarrier.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace P = MatchProtocol;

namespace {

NetSession& Session() { return GameApplication::Current().net(); }

int CharacterCount() { return static_cast<int>(DataCarrier::Current().characters.size()); }

// Whole seconds of a span of service time, which the readers keep within about +-kMaxServiceTime.
int WholeSeconds(double seconds) {
  // Written as a negated comparison so that NaN also yields 0. Converting a double outside the
  // range of int would be undefined behaviour.
  if (!(std::fabs(seconds) < static_cast<double>(INT32_MAX))) return 0;
  return static_cast<int>(seconds);
}

void LogIgnored(const char* what, const std::string& reason) {
  Engine::Application::CurrentLog().Warning("Ignored ", what, ": ", reason, ".");
}

template <class F, class... A>
void CallHook(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

// Scores that passed the protocol's checks, as the synthetic participant's counts.
Net::Hashtable Scores(const P::BotScore& score) {
  return {{P::kKills, Net::Value(P::ScoreCount(score.x))},
          {P::kDeaths, Net::Value(P::ScoreCount(score.y))},
          {P::kOtherScore, Net::Value(P::ScoreCount(score.z))}};
}

}  // namespace

GameManager* GameManager::instance() { return GameApplication::Current().match().instance; }
bool GameManager::isDraw() { return GameApplication::Current().match().isDraw; }
void GameManager::SetIsDraw(bool draw) { GameApplication::Current().match().isDraw = draw; }

// `gameStartsIn` is 0 until a countdown is announced, so the result means something only once
// countdownStarted() holds. An end at 103 read at 101.5 gives 1.5.
float GameManager::countdown() const { return static_cast<float>(gameStartsIn - Session().ServerTime()); }

void GameManager::Awake() {
  // InvokeRepeating, CancelInvoke and the remote call refer to these methods by name, so the
  // strings must match those used elsewhere.
  RegisterMethod("CheckIfAllPlayersReady", &GameManager::CheckIfAllPlayersReady);
  RegisterMethod("CheckPlayersLeft", &GameManager::CheckPlayersLeft);
  RegisterMethod(P::kSomeoneDied, &GameManager::SomeoneDied);

  GameApplication& game = static_cast<GameApplication&>(app());
  game.match().instance = this;

  Engine::Prefs& prefs = game.prefs();
  if (!prefs.HasKey(StoredKeys::kSelectedPlayerName)) {
    prefs.SetString(StoredKeys::kSelectedPlayerName, StoredKeys::kDefaultPlayerTemplate);
  }
  playerTemplate = prefs.GetString(StoredKeys::kSelectedPlayerName);

  const Net::Hashtable& room = game.net().client().RoomProperties();
  // Set before TakeBotArrays, because GenerateBotPlayers builds nothing while it is false. It is
  // not set again later, so a room without bot names at this point gets no synthetic participants
  // in this match.
  hasBots = room.count(P::kBotNames) > 0;
  if (hasBots) TakeBotArrays();

  game.device().sleepTimeout = Engine::Device::kNeverSleep;
}

void GameManager::Start() {
  SetIsDraw(false);
  CallHook(hooks.giveCameraManager, *this);
  if (controlsManager) controlsManager->SetMobileControls(useMobileControls);

  chosenMap = app().prefs().GetInt(StoredKeys::kMap);
  for (size_t i = 0; i < maps.size(); ++i) {
    if (maps[i]) maps[i]->object().SetActive(static_cast<int>(i) == chosenMap);
  }

  // Must follow the choice of the map: `chosenMap` is -1 until then, and TakeSpawnPoint would find
  // no map and spawn nothing.
  Ready();
  InvokeRepeating("CheckIfAllPlayersReady", 1.0f, 0.5f);
  InvokeRepeating("CheckPlayersLeft", 2.0f, 0.5f);
}

void GameManager::OnDestroy() {
  auto& slot = static_cast<GameApplication&>(app()).match();
  // Cleared only while it still points here, so a manager that has registered itself in the
  // meantime stays reachable.
  if (slot.instance == this) slot.instance = nullptr;
}

void GameManager::Ready() {
  if (NetPlayerPtr local = Session().LocalPlayer()) P::WriteScore(*local, P::kReady);
  Spawn();
  if (hasBots && Session().client().IsMaster()) {
    for (size_t i = 0; i < bn.size(); ++i) SpawnBot(static_cast<int>(i));
  }
}

void GameManager::CheckIfAllPlayersReady() {
  if (isGameOver || startingCountdownStarted) return;
  for (const NetPlayerPtr& player : Session().RealPlayers()) {
    // Only a refused score or kNotReady holds the match back, until the next repeat half a second
    // later. A participant without a score counts as ready, and bots are not asked.
    const SharedValue<int32_t> score = P::ReadScore(player->customProperties());
    if (score.refused() || score.value_or(P::kReady) == P::kNotReady) return;
  }
  if (Session().client().IsMaster()) StartGamePrepare();
}

void GameManager::StartGamePrepare() {
  // The countdown's end is written as an absolute service time: at 100 with a preparation of 3 it
  // is 103. `startingCountdownStarted` is not set here but when the property arrives in
  // OnRoomPropertiesUpdate.
  P::WriteGameStartsIn(Session().client(), Session().ServerTime() + preparationTime);
}

void GameManager::StartGameTimer() {
  const double now = Session().ServerTime();
  // A time this close to 0 is taken as a service clock that is not synchronised yet. The flag
  // makes Update call again once "started" has been read, until a usable time can be written.
  if (now < 0.0001) {
    startRoundWhenTimeIsSynced = true;
    return;
  }
  startRoundWhenTimeIsSynced = false;
  P::WriteGameStartTime(Session().client(), now);
}

void GameManager::CheckPlayersLeft() {
  // Bots are in the list, so one real player with a bot is not alone. An origin of 0 means no
  // match clock to DamageCircleSc, which then shows its start circle.
  if (GetPlayerList().size() <= 1 && Session().client().MaxPlayers() >= 2) {
    P::WriteGameStartTime(Session().client(), 0.0);
  }
}

void GameManager::Update() {
  if (isGameOver) return;

  // The block can run on several frames before "started" is read back from the room;
  // `doneGameStart` keeps the master from writing it and the clock origin more than once.
  if (startingCountdownStarted && playerControllers.size() >= 2 && !gameStarted && !doneGameStart) {
    if (Session().client().IsMaster()) {
      doneGameStart = true;
      P::WriteStarted(Session().client());
      StartGameTimer();
    }
    CancelInvoke("CheckIfAllPlayersReady");
  }

  // Until "started" can be read, the frame ends here. Peers that already hold rankings skip the
  // read, so they reach the end of the match below even if they never saw it start.
  if (!gameStarted && playerRankings.empty()) {
    const SharedValue<bool> started = P::ReadStarted(Session().client().RoomProperties());
    if (!started) return;
    gameStarted = *started;
  }

  if (startRoundWhenTimeIsSynced) StartGameTimer();

  elapsedTime = Session().ServerTime() - startTime;
  remainingTime = WholeSeconds(elapsedTime);

  // Has to come before the assignments below: they set `isGameOver` in the same frame, and the
  // early return at the top then keeps the rankings from being decided again.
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
  P::WriteRankings(Session().client(), rankings, isDraw());
}

void GameManager::QuitMatch() { Session().client().LeaveRoom(); }

GameMap* GameManager::ChosenMap() const {
  // The index comes from stored preferences and may not fit the scene's maps; callers have to cope
  // with a null result, which a null entry gives as well.
  if (chosenMap < 0 || static_cast<size_t>(chosenMap) >= maps.size()) return nullptr;
  return maps[static_cast<size_t>(chosenMap)];
}

bool GameManager::TakeSpawnPoint(const char* logName, int& index, Engine::Vec3& position) {
  GameMap* map = ChosenMap();
  if (!map) {
    Engine::Application::CurrentLog().Error("No map at index ", chosenMap, "; nothing is spawned.");
    return false;
  }
  std::vector<Engine::Transform*>& points = map->playerSpawnPoints;
  if (points.empty()) {
    // Every point of this peer's copy is taken: the centre of the playing area keeps the match playable.
    Engine::Application::CurrentLog().Warning("No player spawn point left on map ", chosenMap,
                                              "; spawning at its centre.");
    position = {map->boundOffset.x, map->boundOffset.y, 0.0f};
    return true;
  }
  index = app().random().Range(0, static_cast<int>(points.size()));
  Engine::Application::CurrentLog().Info(logName, index);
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

// The first successful call creates one participant per bot name; later calls keep those objects
// and only give them new scores, so their names and characters stay as created. The result has to
// be assigned to `bots` by the caller, as the method does not store it.
std::vector<NetPlayerPtr> GameManager::GenerateBotPlayers() {
  if (!hasBots) return bots;
  if (bots.empty()) {
    // The three arrays are written together with equal lengths; anything else is abandoned until the next change.
    if (bs.size() < bn.size() || bc.size() < bn.size()) return bots;
    std::vector<NetPlayerPtr> created;
    for (size_t i = 0; i < bn.size(); ++i) {
      Net::Hashtable properties = Scores(bs[i]);
      properties[P::kBot] = Net::Value(int32_t{0});
      properties[P::kCharacter] = Net::Value(bc[i]);
      created.push_back(std::make_shared<NetPlayer>(Session(), bn[i], std::move(properties)));
    }
    return created;
  }
  // With fewer scores than bots the refresh is skipped as a whole, because the loop reads one
  // entry of `bs` for each bot.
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
    // A controller can be without an owner and is then passed over.
    if (owner && owner->name() == name) return controller;
  }
  return nullptr;
}

void GameManager::UpdateBotStats() {
  std::vector<P::BotScore> scores;
  for (const NetPlayerPtr& bot : bots) {
    const Net::Hashtable& counts = bot->customProperties();
    scores.push_back({static_cast<float>(P::ReadKills(counts).value_or(0)),
                      static_cast<float>(P::ReadDeaths(counts).value_or(0)),
                      static_cast<float>(P::ReadOtherScore(counts).value_or(0))});
  }
  // Stored locally as well, because GenerateBotPlayers copies `bs` into the bots: when a player
  // leaves before the write has come back, older scores would overwrite the current counts.
  bs = scores;
  P::WriteBotScores(Session().client(), scores);
}

void GameManager::SomeoneDied(std::string dying, std::string killer) {
  if (const NetPlayerPtr local = Session().LocalPlayer()) {
    // The local combatant may already be destroyed when a death is announced; the sound is then
    // chosen with a multikill of 0.
    killSounds.Play(static_cast<GameApplication&>(app()).gameAudio(), local->name(), dying, killer,
                    ourPlayer ? ourPlayer->curMultikill : 0, static_cast<int>(multiKillMessages.size()));
  }
  CallHook(hooks.someoneKilledSomeone, dying, killer);
}

void GameManager::DoEmote(int id) {
  if (!ourPlayer || ourPlayer->isDead) return;
  if (auto* view = ourPlayer->object().GetComponent<NetworkView>()) {
    view->RPC(P::kEmote, Net::RpcTarget::All, {int32_t{id}});
  }
}

// Duplicates are not checked. A combatant added twice would count as two in Update, which could
// start the match too early or keep it from ending.
void GameManager::AddPlayerController(PlayerController& controller) { playerControllers.push_back(&controller); }

void GameManager::RemovePlayerController(PlayerController& controller) {
  // The list holds plain pointers that GetPlayerControllerOfPlayer dereferences, so a combatant
  // has to leave it before its memory goes. Its size also decides when the match ends.
  std::erase(playerControllers, &controller);
  if (ourPlayer == &controller) ourPlayer = nullptr;
}

// Keys missing from `changed` leave the state as it is. A refused value ends the handling at once:
// what was taken before it stays, and the groups after it are not read from this update.
void GameManager::OnRoomPropertiesUpdate(const Net::Hashtable& changed) {
  const SharedValue<double> startsIn = P::ReadGameStartsIn(changed);
  if (startsIn.refused()) return LogIgnored("a countdown", startsIn.reason());
  if (startsIn) {
    startingCountdownStarted = true;
    gameStartsIn = *startsIn;
  }

  const SharedValue<double> start = P::ReadGameStartTime(changed);
  if (start.refused()) return LogIgnored("a match clock origin", start.reason());
  if (start) startTime = *start;

  const SharedValue<std::vector<std::string>> rankings =
      P::ReadRankings(changed, Session().client().MaxPlayers() + bots.size());
  if (rankings.refused()) return LogIgnored("rankings", rankings.reason());
  if (rankings) {
    // Checked before either value is stored, so that rankings are not taken without their draw
    // flag; once they are set, Update ends the match.
    const SharedValue<bool> draw = P::ReadDraw(changed);
    if (!draw) return LogIgnored("rankings", "they came without a boolean \"draw\"");
    playerRankings = *rankings;
    SetIsDraw(*draw);
  }

  // A change of names or characters reads all three arrays again from the full room properties, as
  // they belong together by index. A change of scores alone replaces only `bs`.
  if (changed.count(P::kBotNames) || changed.count(P::kBotCharacters)) {
    if (!TakeBotArrays()) return;
  } else if (changed.count(P::kBotScores)) {
    const SharedValue<std::vector<P::BotScore>> scores =
        P::ReadBotScores(Session().client().RoomProperties(), bots.empty() ? bn.size() : bots.size());
    if (!scores) return LogIgnored("bot scores", scores.reason());
    bs = *scores;
    bots = GenerateBotPlayers();
  }
}

bool GameManager::TakeBotArrays() {
  const Net::RoomClient& client = Session().client();
  const SharedValue<P::BotArrays> arrays =
      P::ReadBots(client.RoomProperties(), P::BotPlaces(client.MaxPlayers()), CharacterCount());
  // The fields are replaced only after the whole read has succeeded, so a failure leaves the
  // previous arrays and bots in use. Missing arrays fail silently, and only refused ones are
  // logged.
  if (!arrays) {
    if (arrays.refused()) LogIgnored("the bot arrays", arrays.reason());
    return false;
  }
  bn = arrays->names;
  bs = arrays->scores;
  bc = arrays->characters;
  bots = GenerateBotPlayers();
  return true;
}

void GameManager::OnPlayerLeftRoom(const NetPlayer& player) {
  CallHook(hooks.displayLeftTheGame, player.name() + " left the match");
  // The bots are brought up to date before the boards are redrawn. CheckPlayersLeft then runs at
  // once instead of waiting for its next repeat.
  if (hasBots) bots = GenerateBotPlayers();
  CallHook(hooks.updateBoards);
  CheckPlayersLeft();
}

void GameManager::OnMasterClientSwitched(const NetPlayer&) {
  // An origin already in the room is kept: a new one would restart the elapsed time and, as the
  // seed of the circle, change its course in the middle of a match.
  if (!Session().client().RoomProperties().count("gameStartTime")) StartGameTimer();
}

void GameManager::OnLeftRoom() {
  DataCarrier::Current().message = "";
  DataCarrier::LoadScene(kMainMenuScene);
}

void GameManager::OnDisconnected(Net::DisconnectCause) {
  // The text is handed over through DataCarrier, since this manager belongs to the scene that is
  // being left.
  DataCarrier::Current().message = kDisconnectedMessage;
  DataCarrier::LoadScene(kMainMenuScene);
}

}  // namespace Orvane
