#include "game/frontend/ClientSession.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/ui/EventSystem.h"
#include "game/GameContent.h"
#include "game/frontend/StatusPanel.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

ClientSession::ClientSession(ClientSessionOptions options, MatchNarrator::Output output)
    : GameApplication(std::move(options.app), std::move(options.net)),
      output_(std::move(output)),
      narrator_([this](const std::string& line) { Tell(line); }, options.autoMatch),
      stopAfterFight_(options.stopAfterFight) {
  Engine::Application::Scope scope(*this);
  Tell("Connecting to the room service at " + options.where);
  // As the menu's name field would: the name is stored and is the display name on the service.
  std::string name = options.name;
  if (name.empty()) name = prefs().HasKey(StoredKeys::kName) ? prefs().GetString(StoredKeys::kName) : kDefaultName;
  prefs().SetString(StoredKeys::kName, name);
  this->net().client().SetLocalName(name);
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
