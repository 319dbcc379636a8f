#pragma once
// The match manager: one per match scene of every peer. Shows the chosen map, takes part in the readiness
// handshake, announces the countdown and starts the match clock (master), spawns the combatants, keeps the
// synthetic bot participants, decides the end and publishes the rankings (master), and goes back to the main
// menu when the room is left or the connection is lost. Lives on the scene object whose NetworkView has the
// fixed view id kViewId, which carries "SomeoneDied".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/combat/CombatHooks.h"
#include "game/match/KillData.h"
#include "game/match/KillSounds.h"
#include "game/match/MatchHooks.h"
#include "game/match/PlayerSorter.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetPlayer.h"
#include "game/session/RoomCallbacks.h"

namespace Orvane {

class GameMap;
class ItemSpawner;
class PlayerControls;
class PlayerController;
class WeaponCatalog;

class GameManager : public Engine::Component, public RoomCallbacks {
 public:
  /// The scene view id of the manager's own networked object, the same on every peer.
  static constexpr int32_t kViewId = 1;
  static constexpr const char* kMainMenuScene = "MainMenu";
  static constexpr const char* kDisconnectedMessage = "You've been disconnected from the game!";

  // --- Settings (given by the match scene) ---------------------------------------------------------------
  /// Template name of a bot combatant.
  std::string AITemplate;
  /// The map objects of the scene in order; the one at chosenMap is shown.
  std::vector<GameMap*> maps;
  bool useMobileControls = false;
  /// Seconds a freshly spawned combatant cannot be hurt.
  float invulnerabilityDuration = 3.0f;
  /// Seconds of the start countdown.
  int preparationTime = 3;
  bool showEnemyHealth = false;
  bool damagePopups = true;
  std::vector<KillData> multiKillMessages;
  /// Seconds in which another kill extends a multikill.
  float multikillDuration = 3.0f;
  bool allowHurtingSelf = false;
  bool deadZone = false;
  bool doCamShakesOnDamage = false;
  float camShakeAmount = 0.0f;
  /// Seconds.
  float camShakeDuration = 0.0f;
  /// The local participant's death and kill sounds, as each death is announced.
  KillSounds killSounds;
  /// Calls into the match interface and camera (scene references that arrive with those classes).
  MatchHooks hooks;
  /// The scene's item spawner (the pickups report to it).
  ItemSpawner* itemSpawner = nullptr;
  /// The local player's controls, read by its combatant; none leaves it without input. Their mode is set from
  /// useMobileControls at Start.
  PlayerControls* controlsManager = nullptr;
  /// The combatants' calls into power-up definitions, the match interface and the camera.
  CombatHooks combat;
  /// The fight's content: the damage a weapon id names is read from its definition here.
  std::shared_ptr<const WeaponCatalog> weapons;

  // --- State (per peer) ----------------------------------------------------------------------------------
  /// Template name of the local combatant: the stored "SelectedPlayerName".
  std::string playerTemplate;
  int chosenMap = -1;
  /// Whether the room carried "botNames" when the manager was set up.
  bool hasBots = false;
  std::vector<std::string> bn;
  std::vector<MatchProtocol::BotScore> bs;
  std::vector<int32_t> bc;
  /// The synthetic bot participants, in bot-index order.
  std::vector<NetPlayerPtr> bots;
  /// The local combatant; none once destroyed.
  PlayerController* ourPlayer = nullptr;
  /// The live combatants of this peer's scene; each adds itself at set-up and leaves when destroyed.
  std::vector<PlayerController*> playerControllers;
  /// The last spawn-point indices chosen.
  int playerspawnpoint = 0;
  int aispawnpoint = 0;
  bool startingCountdownStarted = false;
  /// Service time at which the countdown ends.
  double gameStartsIn = 0.0;
  /// This peer, as master, has written "started".
  bool doneGameStart = false;
  bool gameStarted = false;
  bool startRoundWhenTimeIsSynced = false;
  /// Service time of the match clock's origin.
  double startTime = 0.0;
  /// Seconds since startTime.
  double elapsedTime = 0.0;
  /// Whole seconds since startTime (elapsed, not a countdown).
  int remainingTime = 0;
  std::vector<std::string> playerRankings;
  bool isGameOver = false;
  /// Set by the local combatant when it dies.
  bool dead = false;
  /// Set by the match interface at each countdown step; read by the combatant.
  bool moveControll = false;

  // --- Class-wide values, one set per application --------------------------------------------------------
  /// The match manager of the current application; none outside the match scene.
  static GameManager* instance();
  /// The draw flag of the last finished match.
  static bool isDraw();
  static void SetIsDraw(bool draw);

  // --- Read-only properties ------------------------------------------------------------------------------
  bool countdownStarted() const { return startingCountdownStarted; }
  /// Seconds left until the countdown ends; negative afterwards.
  float countdown() const;
  float timeElapsed() const { return static_cast<float>(elapsedTime); }
  int remainingGameTime() const { return remainingTime; }

  // --- Lifecycle -----------------------------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // --- Match lifecycle -----------------------------------------------------------------------------------
  /// Marks the local participant ready and spawns its combatant and, on the master, every bot.
  void Ready();
  void CheckIfAllPlayersReady();
  void CheckPlayersLeft();
  /// Master: announces the countdown.
  void StartGamePrepare();
  /// Starts the match clock, or postpones it until the service clock is synchronised.
  void StartGameTimer();
  /// Leaves the room; the left-room handling then goes back to the main menu.
  void QuitMatch();

  // --- Spawning, participants, scoring -------------------------------------------------------------------
  void Spawn();
  /// Master only.
  void SpawnBot(int bot);
  std::vector<NetPlayerPtr> GenerateBotPlayers();
  /// The room's real participants in the service's order, then the synthetic ones in bot-index order.
  std::vector<NetPlayerPtr> GetPlayerList();
  PlayerSorter SortPlayers() const { return PlayerSorter(); }
  /// GetPlayerList() by ascending deaths (unstable).
  std::vector<NetPlayerPtr> SortPlayersByScore();
  /// The first live combatant whose owner's name equals `name` exactly, or none.
  PlayerController* GetPlayerControllerOfPlayer(const std::string& name);
  /// Republishes the synthetic participants' scores as "botScores".
  void UpdateBotStats();
  /// Handler of the remote call "SomeoneDied".
  void SomeoneDied(std::string dying, std::string killer);
  /// Sends "Emote" on the local combatant while it lives.
  void DoEmote(int id);

  /// The shown map (the entry chosenMap of maps), or none.
  GameMap* ChosenMap() const;

  /// Called by combatants at set-up and when destroyed.
  void AddPlayerController(PlayerController& controller);
  void RemovePlayerController(PlayerController& controller);

  // --- Room notifications --------------------------------------------------------------------------------
  void OnRoomPropertiesUpdate(const Net::Hashtable& changed) override;
  void OnPlayerLeftRoom(const NetPlayer& player) override;
  void OnMasterClientSwitched(const NetPlayer& newMaster) override;
  void OnLeftRoom() override;
  void OnDisconnected(Net::DisconnectCause cause) override;

 private:
  /// Takes a random point from the chosen map's list; logs `logName` + the index.
  bool TakeSpawnPoint(const char* logName, int& index, Engine::Vec3& position);
  void DecideEnd();
  /// bn, bs and bc from the room's bot arrays when they pass the protocol's checks (logged when they do not).
  bool TakeBotArrays();
};

}  // namespace Orvane
