#include "game/matchmaking/Connector.h"

#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "game/frontend/CharacterSelector.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace P = MatchProtocol;

Connector* Connector::instance() { return GameApplication::Current().connectorInstance; }

NetSession& Connector::net() const { return static_cast<GameApplication&>(app()).net(); }

bool Connector::isInCustomGame() const { return inCustom && net().client().InRoom(); }

void Connector::Awake() {
  // These names have to match the strings passed to Invoke and CancelInvoke further down.
  RegisterMethod("StartCreatingBots", &Connector::StartCreatingBots);
  RegisterMethod("CreateABot", &Connector::CreateABot);
  RegisterMethod("FindMatch", &Connector::FindMatch);
}

void Connector::Start() {
  static_cast<GameApplication&>(app()).connectorInstance = this;
  net().client().SetAutomaticallySyncScene(true);
  loadNow = false;
}

// The slot must not outlive the menu scene that owns this Connector.
void Connector::OnDestroy() {
  auto& game = static_cast<GameApplication&>(app());
  // Cleared only while it still points here, so a Connector that has since registered itself is
  // not wiped out.
  if (game.connectorInstance == this) game.connectorInstance = nullptr;
}

void Connector::Update() {
  KeepConnected();
  if (net().client().InRoom()) LoadWhenFull();
}

// doneConnect marks an attempt as made, so Connect is called once per wait. Seeing the client
// disconnected after that resets both flag and timer, and the next attempt follows once the frame
// times add up to kConnectRetryDelay.
void Connector::KeepConnected() {
  Net::RoomClient& client = net().client();
  if (client.GetConnectionState() == Net::ConnectionState::Disconnected && doneConnect) {
    doneConnect = false;
    curConnectDelay = 0.0f;
  }
  if (!doneConnect && !client.IsConnected()) {
    if (curConnectDelay < kConnectRetryDelay) {
      curConnectDelay += app().time().deltaTime;
    } else {
      doneConnect = true;
      client.Connect(gameVersion);
    }
  }
}

void Connector::LoadWhenFull() {
  Net::RoomClient& client = net().client();
  // The total includes bots. A custom room does not load by being full; it waits for StartGame to
  // set loadNow.
  if (totalPlayerCount >= client.MaxPlayers() && !inCustom) loadNow = true;
  if (!loadNow || !client.IsMaster()) return;
  // Closing the room for a load that cannot happen would leave everyone waiting in it.
  if (gameSceneName.empty() || !app().scenes().Has(gameSceneName)) {
    // Update comes through here every frame, so the flag keeps the error to a single log entry.
    if (!toldCannotLoad_) {
      app().log().Error("The room is full but this menu cannot load the match scene \"", gameSceneName,
                        "\"; the room stays open.");
      toldCannotLoad_ = true;
    }
    return;
  }
  // Closing the room also stops the bot chain, because CreateABot returns when the room is not
  // open.
  client.SetRoomOpen(false);
  client.LoadLevel(gameSceneName);
}

void Connector::OnConnectedToMaster() { net().client().JoinLobby(); }

void Connector::FindMatch() {
  Net::RoomClient& client = net().client();
  if (client.GetRoomState() == Net::RoomState::Joining) {
    cancelWhenJoined_ = false;  // searching again: the join on its way serves
    return;
  }
  client.JoinRandomRoom(P::QuickMatchFilter(app().prefs().GetInt(StoredKeys::kMap)), 0);
}

// A search cancelled while the join was on its way ends here, and a throttled one is repeated
// after a delay. For other failures, if the client is still connected and ready, this player opens
// a quick-match room on a randomly chosen map.
void Connector::OnJoinRandomFailed(Net::ErrorCode code, const std::string&) {
  if (cancelWhenJoined_) {
    cancelWhenJoined_ = false;
    return;
  }
  Net::RoomClient& client = net().client();
  if (!client.IsConnectedAndReady()) return;
  // The service dropped the join unread (too many requests at once): no room was looked at, so search again.
  if (code == Net::ErrorCode::Throttled) {
    Invoke("FindMatch", kThrottledRetryDelay);
    return;
  }
  const int32_t map = app().random().Range(0, static_cast<int>(maps.size()));
  // Lets OnCreateRoomFailed tell a quick-match room, which is tried again when throttled, from a
  // custom one, which is not.
  creatingQuickMatch_ = client.CreateRoom("", P::QuickMatchRoom(requiredPlayers, map));
}

void Connector::OnCreateRoomFailed(Net::ErrorCode code, const std::string&) {
  // Both flags are cleared whatever the outcome, so neither can affect a later attempt.
  const bool cancelled = std::exchange(cancelWhenJoined_, false);
  if (std::exchange(creatingQuickMatch_, false) && !cancelled && code == Net::ErrorCode::Throttled) {
    Invoke("FindMatch", kThrottledRetryDelay);
  }
}

void Connector::OnJoinRoomFailed(Net::ErrorCode, const std::string&) { cancelWhenJoined_ = false; }

void Connector::OnJoinedRoom() {
  creatingQuickMatch_ = false;
  if (cancelWhenJoined_) {
    cancelWhenJoined_ = false;
    CancelMatchmaking();
    return;
  }
  Net::RoomClient& client = net().client();
  // A room without a readable matchmaking flag counts as custom, because the missing value becomes
  // false before the negation.
  inCustom = !P::ReadIsInMatchmaking(client.RoomProperties()).value_or(false);
  // Readiness first, on its own: the match's readiness check reads "score" alone.
  if (NetPlayerPtr local = net().LocalPlayer()) {
    P::WriteScore(*local, P::kNotReady);
    P::WriteStartingStats(*local, DataCarrier::Current().chosenCharacter);
  }
  UpdatePlayerCount();
  if (!client.InRoom()) return;  // the join overfilled the room and was given back
  // Custom rooms are left out because StartGame adds their bots in one go.
  if (client.IsMaster() && createBots && !inCustom) {
    curBots.clear();
    Invoke("StartCreatingBots", startCreatingBotsAfter);
  }
}

void Connector::OnPlayerEnteredRoom(const NetPlayer&) { UpdatePlayerCount(); }

void Connector::OnPlayerLeftRoom(const NetPlayer& player) {
  UpdatePlayerCount();
  // If the player who left is still recorded as master, the takeover waits for
  // OnMasterClientSwitched, when the new master is known. Otherwise it is tried at once.
  if (player.actorNumber() == net().client().MasterActor()) {
    takeOverOnMasterSwitch_ = true;
    return;
  }
  TakeOverBotCreation();
}

void Connector::OnMasterClientSwitched(const NetPlayer&) {
  if (!takeOverOnMasterSwitch_) return;
  takeOverOnMasterSwitch_ = false;
  TakeOverBotCreation();
}

// Whatever the reason the room was left, its bot chains and its decisions end with it.
void Connector::OnLeftRoom() {
  StopBotCreation();
  curBots.clear();
  totalPlayerCount = 0;
  loadNow = false;
  takeOverOnMasterSwitch_ = false;
}

void Connector::OnDisconnected(Net::DisconnectCause) {
  cancelWhenJoined_ = false;
  StopBotCreation();
}

// A new master, or the master once more (a further chain beside its own).
void Connector::TakeOverBotCreation() {
  if (!net().client().IsMaster() || !createBots) return;
  // CreateABot rewrites the arrays in full from curBots, so a new master has to adopt the room's
  // list first or its first write would erase the existing bots. An empty list gets the opening
  // delay, a started one the usual random gap.
  curBots = GetBotList();
  Invoke("StartCreatingBots", curBots.empty() ? startCreatingBotsAfter : BotCreationDelay());
}

void Connector::StopBotCreation() {
  CancelInvoke("StartCreatingBots");
  CancelInvoke("CreateABot");
}

void Connector::OnRoomPropertiesUpdate(const Net::Hashtable&) { UpdatePlayerCount(); }

void Connector::CancelMatchmaking() {
  // Without this, a throttled search waiting for its retry would start again after the cancel.
  CancelInvoke("FindMatch");
  Net::RoomClient& client = net().client();
  if (client.InRoom()) {
    client.LeaveRoom();
  } else if (client.GetRoomState() == Net::RoomState::Joining) {
    cancelWhenJoined_ = true;  // the service cannot take a join back: leave once it arrives
  }
  StopBotCreation();
  curBots.clear();
}

void Connector::CreateCustomGame(int selectedMap, int maxPlayers, bool allowBots) {
  creatingQuickMatch_ = false;
  net().client().CreateRoom(net().client().LocalName(), P::CustomRoom(maxPlayers, selectedMap, allowBots));
  // Three seconds per place, which StartGame waits out: a room for 8 waits 24 seconds.
  waittime = 3 * maxPlayers;
}

void Connector::StartGameWaiting() {
  if (showWaitingPanel) showWaitingPanel(app().prefs().GetInt(StoredKeys::kSound) == 1);
  StartRoutine(StartGame());
}

Engine::Routine Connector::StartGame() {
  if (waittime > 0) co_await Engine::WaitForSeconds{static_cast<float>(waittime)};
  // The room may have been left during the wait, so membership is tested only now.
  if (!isInCustomGame()) co_return;
  const SharedValue<bool> allowBots = P::ReadCustomAllowBots(net().client().RoomProperties());
  if (!allowBots) {
    app().log().Warning("The custom room has no boolean \"", P::kCustomAllowBots, "\"; the game is not started.");
    co_return;
  }
  if (*allowBots) {
    curBots.clear();
    bnp = app().random().Range(0, kMaxFirstBotNumber + 1);
    // Worked out once before the loop, so the number of rounds stays fixed even if
    // totalPlayerCount changes meanwhile. With 8 places and 3 taken, the loop runs 5 times.
    const int freePlaces = net().client().MaxPlayers() - totalPlayerCount;
    for (int i = 0; i < freePlaces; ++i) CreateABot();
  }
  // Has to come after the loop, since CreateABot does nothing once loadNow is set. That same check
  // ends the follow-up calls the new bots have scheduled.
  loadNow = true;
}

void Connector::StartCreatingBots() {
  if (!net().client().IsMaster()) return;
  bnp = app().random().Range(0, kMaxFirstBotNumber + 1);
  Invoke("CreateABot", BotCreationDelay());
}

float Connector::BotCreationDelay() { return app().random().Range(minBotCreationTime, maxBotCreationTime); }

int Connector::CharacterCount() const {
  if (characterSelector) return static_cast<int>(characterSelector->characters.size());
  return static_cast<int>(DataCarrier::Current().characters.size());
}

void Connector::CreateABot() {
  Net::RoomClient& client = net().client();
  // A bot decided after the load would reach the others after they set up the match without it.
  if (!client.IsMaster() || loadNow || !client.RoomOpen() || totalPlayerCount >= client.MaxPlayers()) return;
  Bot bot;
  Engine::Random& random = app().random();
  if (!botPrefixes.empty()) {
    bot.name = botPrefixes[static_cast<size_t>(random.Range(0, static_cast<int>(botPrefixes.size())))];
  }
  bot.name += std::to_string(bnp);
  ++bnp;
  bot.characterUsing = random.Range(0, CharacterCount());
  curBots.push_back(std::move(bot));
  if (!WriteBots()) {
    curBots.pop_back();
    app().log().Warning("The bot arrays could not be written; bot creation ends.");
    return;
  }
  Invoke("CreateABot", BotCreationDelay());
  app().log().Info("New bot created!");
}

// The three arrays always travel together, so every reader sees them with equal lengths.
bool Connector::WriteBots() {
  P::BotArrays arrays;
  for (const Bot& bot : curBots) {
    arrays.names.push_back(bot.name);
    arrays.scores.push_back(bot.scores);
    arrays.characters.push_back(bot.characterUsing);
  }
  return P::WriteBots(net().client(), arrays);
}

// Nullopt means the arrays were refused, an empty list that there are none to read.
// UpdatePlayerCount needs the difference to keep its last count on a refusal.
std::optional<std::vector<Bot>> Connector::ReadRoomBots() const {
  const Net::RoomClient& client = net().client();
  const SharedValue<P::BotArrays> arrays =
      P::ReadBots(client.RoomProperties(), P::BotPlaces(client.MaxPlayers()), CharacterCount());
  if (arrays.refused()) {
    app().log().Warning("The room's bot arrays are ignored until they change: ", arrays.reason(), ".");
    return std::nullopt;
  }
  std::vector<Bot> bots;
  if (!arrays) return bots;
  for (size_t i = 0; i < arrays->size(); ++i) {
    bots.push_back(Bot{arrays->names[i], arrays->scores[i], arrays->characters[i]});
  }
  return bots;
}

// Here a refusal does count as no bots, so a new master then starts from an empty list.
std::vector<Bot> Connector::GetBotList() const { return ReadRoomBots().value_or(std::vector<Bot>{}); }

void Connector::UpdatePlayerCount() {
  Net::RoomClient& client = net().client();
  int n = client.PlayerCount();
  if (client.RoomProperties().count(P::kBotNames)) {
    // The master already holds the list it writes, so only the others read it back. Both early
    // returns below leave totalPlayerCount as it was.
    if (!client.IsMaster()) {
      std::optional<std::vector<Bot>> bots = ReadRoomBots();
      if (!bots) return;
      curBots = std::move(*bots);
      if (LeaveIfOverfilled(curBots.size())) return;
    }
    n += static_cast<int>(curBots.size());
  }
  totalPlayerCount = n;
}

// Participants keep their places in joining order (actor numbers grow with each join); a join that crossed the
// master's last bots on their way has none left and goes, so everyone agrees on who takes part.
bool Connector::LeaveIfOverfilled(size_t bots) {
  Net::RoomClient& client = net().client();
  int place = 1;
  for (const Net::Player& player : client.Players()) {
    if (player.actor < client.LocalActor()) ++place;
  }
  if (place + static_cast<int>(bots) <= client.MaxPlayers()) return false;
  const bool searchAgain = !inCustom;
  app().log().Info("The room filled up with bots as this player joined; ",
                   searchAgain ? "searching again." : "leaving it.");
  CancelMatchmaking();
  if (searchAgain) FindMatch();
  return true;
}

}  // namespace Orvane
