#include "game/frontend/ClientSession.h"

#include <charconv>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/ui/EventSystem.h"
#include "game/GameContent.h"
#include "game/frontend/StatusPanel.h"
#include "game/session/StoredKeys.h"
#include "net/server/ServerHost.h"
#include "net/transport/EnetClientTransport.h"

namespace Orvane {

bool ClientSession::ParseAddress(const std::string& address, std::string& host, uint16_t& port) {
  const size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  unsigned value = 0;
  const auto [end, status] = std::from_chars(first, last, value);
  if (status != std::errc() || end != last || first == last || value < 1 || value > 65535) return false;
  host = address.substr(0, colon);
  port = static_cast<uint16_t>(value);
  return true;
}

std::unique_ptr<ClientSession> ClientSession::Create(ClientSessionOptions options, MatchNarrator::Output output,
                                                     std::string& error) {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::unique_ptr<Net::ServerHost> server;
  if (options.server.empty()) {
    server = std::make_unique<Net::ServerHost>(Net::ServerHostConfig{});
    auto started = server->Start();
    if (!started) {
      error = "cannot start the embedded room service: " + started.Error();
      return nullptr;
    }
    port = started.Value();
  } else if (!ParseAddress(options.server, host, port)) {
    error = "--server wants HOST:PORT with a port of 1 to 65535, not \"" + options.server + "\"";
    return nullptr;
  }
  const std::string where = host + ":" + std::to_string(port) + (server ? " (started here)" : "");
  NetSessionOptions net;
  net.transport = Net::EnetClientTransport::Factory(host, port);
  return std::unique_ptr<ClientSession>(
      new ClientSession(std::move(options), std::move(net), std::move(server), std::move(output), where));
}

ClientSession::ClientSession(ClientSessionOptions options, NetSessionOptions net,
                             std::unique_ptr<Net::ServerHost> server, MatchNarrator::Output output,
                             const std::string& where)
    : GameApplication(std::move(options.app), std::move(net)),
      output_(std::move(output)),
      server_(std::move(server)),
      narrator_([this](const std::string& line) { Tell(line); }, options.autoMatch),
      stopAfterFight_(options.stopAfterFight) {
  Engine::Application::Scope scope(*this);
  Tell("Connecting to the room service at " + where);
  // As the menu's name field would: the name is stored and is the display name on the service.
  std::string name = options.name;
  if (name.empty()) name = prefs().HasKey(StoredKeys::kName) ? prefs().GetString(StoredKeys::kName) : kDefaultName;
  prefs().SetString(StoredKeys::kName, name);
  this->net().client().SetLocalName(name);
  GameContent::Register(*this);
  scenes().LoadSceneImmediately(GameContent::kMainMenuScene);
}

// The in-process service stops before the client closes; the client's farewell then goes nowhere, harmlessly.
ClientSession::~ClientSession() = default;

uint16_t ClientSession::embeddedPort() const { return server_ ? server_->Port() : 0; }

void ClientSession::Tell(const std::string& line) {
  output_(line);
  board_.Add(line);
}

void ClientSession::ShowStatus() {
  if (!panel_.expired()) return;
  Engine::Object& object = scene().CreateObject("Status");
  panel_ = object.weak_from_this();
  auto& panel = object.AddComponent<StatusPanel>();
  panel.board = &board_;
  panel.narrator = &narrator_;
  if (!narrator_.autoPress() && scene().name() == GameContent::kMainMenuScene) panel.onMatch = [this] { narrator_.Press(*this); };
  if (!scene().FindObjectOfType<Engine::EventSystem>()) scene().CreateObject("EventSystem").AddComponent<Engine::EventSystem>();
}

void ClientSession::BeforeFrame() {
  GameApplication::BeforeFrame();
  narrator_.Poll(*this);
  ShowStatus();
  if (!stopAfterFight_ || !narrator_.fought()) return;
  sinceFight_ += time().unscaledDeltaTime;
  if (sinceFight_ >= *stopAfterFight_) Quit();
}

}  // namespace Orvane
