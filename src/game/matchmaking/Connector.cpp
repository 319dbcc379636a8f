#include "game/matchmaking/Connector.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/frontend/CharacterSelector.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredKeys.h"
#include "game/session/ValueConversion.h"

namespace Orvane {

namespace {
// Room and player property keys of the match protocol.
constexpr const char* kStarted = "started";
constexpr const char* kMap = "map";
constexpr const char* kIsInMatchmaking = "isInMatchmaking";
constexpr const char* kCustomAllowBots = "customAllowBots";
constexpr const char* kBotNames = "botNames";
constexpr const char* kBotScores = "botScores";
constexpr const char* kBotCharacters = "botCharacters";
}  // namespace

Connector* Connector::instance() { return GameApplication::Current().connectorInstance; }

NetSession& Connector::net() const { return static_cast<GameApplication&>(app()).net(); }

bool Connector::isInCustomGame() const { return inCustom && net().client().InRoom(); }

void Connector::Awake() {
  RegisterMethod("StartCreatingBots", &Connector::StartCreatingBots);
  RegisterMethod("CreateABot", &Connector::CreateABot);
}

void Connector::Start() {
  static_cast<GameApplication&>(app()).connectorInstance = this;
  net().client().SetAutomaticallySyncScene(true);
  loadNow = false;
}

// The slot must not outlive the menu scene that owns this Connector.
void Connector::OnDestroy() {
  auto& game = static_cast<GameApplication&>(app());
  if (game.connectorInstance == this) game.connectorInstance = nullptr;
}

void Connector::Update() {
  KeepConnected();
  if (net().client().InRoom()) LoadWhenFull();
}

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
  if (totalPlayerCount >= client.MaxPlayers() && !inCustom) loadNow = true;
  if (loadNow && client.IsMaster()) {
    client.SetRoomOpen(false);
    client.LoadLevel(gameSceneName);
  }
}

void Connector::OnConnectedToMaster() { net().client().JoinLobby(); }

void Connector::FindMatch() {
  const Net::Hashtable expected{{kIsInMatchmaking, Net::Value(true)},
                                {kMap, Net::Value(app().prefs().GetInt(StoredKeys::kMap))}};
  net().client().JoinRandomRoom(expected, 0);
}

void Connector::OnJoinRandomFailed(Net::ErrorCode, const std::string&) {
  Net::RoomClient& client = net().client();
  if (!client.IsConnectedAndReady()) return;
  Net::RoomOptions options;
  options.maxPlayers = static_cast<uint8_t>(requiredPlayers);
  options.visible = true;
  options.cleanupOnLeave = false;
  options.props = {{kStarted, Net::Value(false)},
                   {kMap, Net::Value(int32_t{app().random().Range(0, static_cast<int>(maps.size()))})},
                   {kIsInMatchmaking, Net::Value(true)}};
  options.lobbyKeys = {kIsInMatchmaking};
  client.CreateRoom("", options);
}

void Connector::OnJoinedRoom() {
  Net::RoomClient& client = net().client();
  const bool* matchmaking = Net::FindAs<bool>(client.RoomProperties(), kIsInMatchmaking);
  inCustom = !(matchmaking && *matchmaking);
  // Readiness first, on its own: the match's readiness check reads "score" alone.
  client.SetPlayerProperties(client.LocalActor(), {{"score", Net::Value(int32_t{-1})}});
  client.SetPlayerProperties(client.LocalActor(),
                             {{"kills", Net::Value(int32_t{0})},
                              {"deaths", Net::Value(int32_t{0})},
                              {"otherScore", Net::Value(int32_t{0})},
                              {"character", Net::Value(int32_t{DataCarrier::Current().chosenCharacter})}});
  UpdatePlayerCount();
  if (client.IsMaster() && createBots && !inCustom) {
    curBots.clear();
    Invoke("StartCreatingBots", startCreatingBotsAfter);
  }
}

void Connector::OnPlayerEnteredRoom(const NetPlayer&) { UpdatePlayerCount(); }

void Connector::OnPlayerLeftRoom(const NetPlayer& player) {
  UpdatePlayerCount();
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

// A new master, or the master once more (a further chain beside its own).
void Connector::TakeOverBotCreation() {
  if (!net().client().IsMaster() || !createBots) return;
  curBots = GetBotList();
  Invoke("StartCreatingBots", curBots.empty() ? startCreatingBotsAfter : BotCreationDelay());
}

void Connector::OnRoomPropertiesUpdate(const Net::Hashtable&) { UpdatePlayerCount(); }

void Connector::CancelMatchmaking() {
  net().client().LeaveRoom();
  curBots.clear();
}

void Connector::CreateCustomGame(int selectedMap, int maxPlayers, bool allowBots) {
  Net::RoomOptions options;
  options.maxPlayers = static_cast<uint8_t>(maxPlayers);
  options.visible = true;
  options.cleanupOnLeave = false;
  options.props = {{kStarted, Net::Value(false)},
                   {kMap, Net::Value(int32_t{selectedMap})},
                   {kCustomAllowBots, Net::Value(allowBots)},
                   {kIsInMatchmaking, Net::Value(false)}};
  options.lobbyKeys = {kStarted, kMap, kCustomAllowBots, kIsInMatchmaking};
  net().client().CreateRoom(net().client().LocalName(), options);
  waittime = 3 * maxPlayers;
}

void Connector::StartGameWaiting() {
  if (showWaitingPanel) showWaitingPanel(app().prefs().GetInt(StoredKeys::kSound) == 1);
  StartRoutine(StartGame());
}

Engine::Routine Connector::StartGame() {
  if (waittime > 0) co_await Engine::WaitForSeconds{static_cast<float>(waittime)};
  if (!isInCustomGame()) co_return;
  const bool* allowBots = Net::FindAs<bool>(net().client().RoomProperties(), kCustomAllowBots);
  if (!allowBots) {
    app().log().Warning("The custom room has no boolean \"", kCustomAllowBots, "\"; the game is not started.");
    co_return;
  }
  if (*allowBots) {
    curBots.clear();
    bnp = app().random().Range(0, kMaxFirstBotNumber + 1);
    const int freePlaces = net().client().MaxPlayers() - totalPlayerCount;
    for (int i = 0; i < freePlaces; ++i) CreateABot();
  }
  loadNow = true;
}

void Connector::StartCreatingBots() {
  bnp = app().random().Range(0, kMaxFirstBotNumber + 1);
  Invoke("CreateABot", BotCreationDelay());
}

float Connector::BotCreationDelay() { return app().random().Range(minBotCreationTime, maxBotCreationTime); }

void Connector::CreateABot() {
  if (!net().client().InRoom()) return;
  Bot bot;
  Engine::Random& random = app().random();
  if (!botPrefixes.empty()) bot.name = botPrefixes[static_cast<size_t>(random.Range(0, static_cast<int>(botPrefixes.size())))];
  bot.name += std::to_string(bnp);
  ++bnp;
  const size_t characterCount = characterSelector ? characterSelector->characters.size() : 0;
  bot.characterUsing = random.Range(0, static_cast<int>(characterCount));
  curBots.push_back(std::move(bot));
  WriteBots();
  Invoke("CreateABot", BotCreationDelay());
  app().log().Info("New bot created!");
}

// The three arrays always travel together, so every reader sees them with equal lengths.
void Connector::WriteBots() {
  std::vector<std::string> names;
  std::vector<Net::Vec3> scores;
  std::vector<int32_t> characters;
  for (const Bot& bot : curBots) {
    names.push_back(bot.name);
    scores.push_back(ValueConversion::ToNet(bot.scores));
    characters.push_back(bot.characterUsing);
  }
  net().client().SetRoomProperties({{kBotNames, Net::Value(std::move(names))},
                                    {kBotScores, Net::Value(std::move(scores))},
                                    {kBotCharacters, Net::Value(std::move(characters))}});
}

std::optional<std::vector<Bot>> Connector::ReadRoomBots() const {
  const Net::Hashtable& props = net().client().RoomProperties();
  if (props.find(kBotNames) == props.end()) return std::vector<Bot>{};
  const auto* names = Net::FindAs<std::vector<std::string>>(props, kBotNames);
  const auto* scores = Net::FindAs<std::vector<Net::Vec3>>(props, kBotScores);
  const auto* characters = Net::FindAs<std::vector<int32_t>>(props, kBotCharacters);
  if (!names || !scores || !characters || scores->size() != names->size() || characters->size() != names->size()) {
    app().log().Warning("The room's bot arrays are incomplete or ill-typed; ignored until they change.");
    return std::nullopt;
  }
  std::vector<Bot> bots;
  for (size_t i = 0; i < names->size(); ++i) {
    bots.push_back(Bot{(*names)[i], ValueConversion::ToEngine((*scores)[i]), (*characters)[i]});
  }
  return bots;
}

std::vector<Bot> Connector::GetBotList() const { return ReadRoomBots().value_or(std::vector<Bot>{}); }

void Connector::UpdatePlayerCount() {
  Net::RoomClient& client = net().client();
  int n = client.PlayerCount();
  if (client.RoomProperties().find(kBotNames) != client.RoomProperties().end()) {
    if (!client.IsMaster()) {
      std::optional<std::vector<Bot>> bots = ReadRoomBots();
      if (!bots) return;
      curBots = std::move(*bots);
    }
    n += static_cast<int>(curBots.size());
  }
  totalPlayerCount = n;
}

}  // namespace Orvane
