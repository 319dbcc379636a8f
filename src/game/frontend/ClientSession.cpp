#include "game/frontend/ClientSession.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/ui/EventSystem.h"
#include "game/GameContent.h"
#include "game/bots/AutoplayControls.h"
#include "game/frontend/StatusPanel.h"
#include "game/matchmaking/Connector.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

ClientSession::ClientSession(ClientSessionOptions options, MatchNarrator::Output output)
    : GameApplication(std::move(options.app), std::move(options.net)),
      output_(std::move(output)),
      narrator_([this](const std::string& line) { Tell(line); }, options.autoMatch),
      reporter_([this](const std::string& line) { Tell(line); }),
      autoplay_(options.autoplay),
      quitWhenRanked_(options.quitWhenRanked),
      requiredPlayers_(options.requiredPlayers) {
  Engine::Application::Scope scope(*this);
  Tell("Connecting to the room service at " + options.where);
  // As the menu's name field would: the name is stored and is the display name on the service.
  std::string name = options.name;
  // An explicit name wins, then the stored one, then the default; the result is stored again, so a
  // default also persists.
  if (name.empty()) name = prefs().HasKey(StoredKeys::kName) ? prefs().GetString(StoredKeys::kName) : kDefaultName;
  prefs().SetString(StoredKeys::kName, name);
  this->net().client().SetLocalName(name);
  if (options.map) prefs().SetInt(StoredKeys::kMap, *options.map);
  // Content is registered before the first scene loads, and the preferences above are already set
  // by then.
  GameContent::Register(*this);
  scenes().LoadSceneImmediately(GameContent::kMainMenuScene);
}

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
  if (!narrator_.autoPress() && scene().name() == GameContent::kMainMenuScene) {
    panel.onMatch = [this] { narrator_.Press(*this); };
  }
  if (!scene().FindObjectOfType<Engine::EventSystem>()) {
    scene().CreateObject("EventSystem").AddComponent<Engine::EventSystem>();
  }
}

void ClientSession::Configure() {
  if (!configured_.expired()) return;
  Engine::Object& marker = scene().CreateObject("Session");
  configured_ = marker.weak_from_this();
  if (Connector* menu = scene().FindObjectOfType<Connector>(); menu && requiredPlayers_) {
    menu->requiredPlayers = *requiredPlayers_;
  }
  // Made before the combatants, so that it stands in for the controls from their first frame.
  if (autoplay_ && scene().name() == GameContent::kMatchScene) marker.AddComponent<AutoplayControls>();
}

void ClientSession::BeforeFrame() {
  GameApplication::BeforeFrame();
  // Comes before the narrator's poll, so the room size is set before the narrator acts on the
  // menu.
  Configure();
  narrator_.Poll(*this);
  reporter_.Poll(*this);
  ShowStatus();
  if (quitWhenRanked_ && reporter_.outcome()) Quit();
}

}  // namespace Orvane
