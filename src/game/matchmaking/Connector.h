#pragma once
// Keeps the menu connected to the room service, runs the quick match and custom-game start, fills waiting rooms
// with bots on the master, and makes the master close a full room and load the match scene for everyone.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "game/matchmaking/Bot.h"
#include "game/matchmaking/ConnectorSettings.h"
#include "game/session/RoomCallbacks.h"

namespace Orvane {

class CharacterSelector;
class NetSession;

class Connector : public Engine::Component, public RoomCallbacks, public ConnectorSettings {
 public:
  /// Seconds between noticing the device is disconnected and the next connection attempt.
  static constexpr float kConnectRetryDelay = 2.0f;
  /// Seconds before a quick match whose join or room creation the service's request budget dropped searches again.
  static constexpr float kThrottledRetryDelay = 0.5f;
  /// Bot numbers are drawn in [0, kMaxFirstBotNumber].
  static constexpr int kMaxFirstBotNumber = 9998;

  /// The menu's character selector, whose list bots pick characters from (scene reference).
  CharacterSelector* characterSelector = nullptr;
  /// Hook for the lobby browser's waiting panel: shown by StartGameWaiting with its sound source on or off.
  std::function<void(bool soundEnabled)> showWaitingPanel;

  // State.
  bool doneConnect = false;
  float curConnectDelay = 0.0f;
  bool inCustom = false;
  int totalPlayerCount = 0;
  std::vector<Bot> curBots;
  int bnp = 0;
  int waittime = 0;
  bool loadNow = false;

  /// The Connector of the current application once started; none before and after its scene.
  static Connector* instance();
  /// In a room, and that room is a custom one.
  bool isInCustomGame() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Joins a random open quick-match room on the stored map.
  void FindMatch();
  /// Leaves the room and forgets its bots; pressed while a join or creation is on its way, it leaves as soon as
  /// that room is joined (and a search that fails creates nothing).
  void CancelMatchmaking();
  void CreateCustomGame(int selectedMap, int maxPlayers, bool allowBots);
  /// The custom room's start button (master): shows the waiting panel and starts StartGame.
  void StartGameWaiting();
  /// Waits `waittime` seconds, then adds bots to a custom room if it allows them and has the match loaded.
  Engine::Routine StartGame();

  /// Draws the first bot number and schedules the first CreateABot.
  void StartCreatingBots();
  /// Adds one bot to the room and schedules the next; on the master of an open room with a free place whose load
  /// is not decided yet, else the chain ends here.
  void CreateABot();
  /// The bots as the room's properties describe them (empty when there are none or they are malformed).
  std::vector<Bot> GetBotList() const;
  /// Recomputes totalPlayerCount: real participants plus bots.
  void UpdatePlayerCount();

  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(Net::ErrorCode code, const std::string& message) override;
  void OnCreateRoomFailed(Net::ErrorCode code, const std::string& message) override;
  void OnJoinRoomFailed(Net::ErrorCode code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const NetPlayer& player) override;
  void OnPlayerLeftRoom(const NetPlayer& player) override;
  void OnRoomPropertiesUpdate(const Net::Hashtable& changed) override;
  void OnMasterClientSwitched(const NetPlayer& newMaster) override;
  void OnLeftRoom() override;
  void OnDisconnected(Net::DisconnectCause cause) override;

 private:
  NetSession& net() const;
  void KeepConnected();
  void LoadWhenFull();
  /// The room's bots (none without "botNames"), or nothing when its bot arrays do not pass the protocol's checks.
  std::optional<std::vector<Bot>> ReadRoomBots() const;
  int CharacterCount() const;
  float BotCreationDelay();
  bool WriteBots();
  /// On the master: carries on adding bots after those already in the room.
  void TakeOverBotCreation();
  /// Ends every bot chain of this Connector: both scheduled calls.
  void StopBotCreation();
  /// A participant whose join overfilled the room (its place is taken by bots announced meanwhile) gives the
  /// place back: it leaves and, in a quick match, searches again.
  bool LeaveIfOverfilled(size_t bots);

  /// The master left: the service names its successor only after the departure, so the take-over waits.
  bool takeOverOnMasterSwitch_ = false;
  /// Cancel was pressed while a join or creation was on its way.
  bool cancelWhenJoined_ = false;
  /// The reason a full room is not loaded was logged.
  bool toldCannotLoad_ = false;
  /// The room being created is the quick match's.
  bool creatingQuickMatch_ = false;
};

}  // namespace Orvane
