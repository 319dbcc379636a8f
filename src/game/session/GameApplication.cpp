/*
 * Ties the network session and the game's audio to the engine application's life and frame. Before
 * each frame it handles the fullscreen button, then services the network, then updates the audio.
 */
#include "game/session/GameApplication.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Scene.h"

namespace Orvane {

GameApplication::GameApplication(Engine::ApplicationOptions options, NetSessionOptions net)
    : Engine::Application(std::move(options)),
      net_(std::make_unique<NetSession>(*this, std::move(net))),
      gameAudio_(std::make_unique<GameAudio>(*this)) {
  SetEffectPlayer(gameAudio_.get());
}

// The scene goes first: its objects' teardown may still talk to the session.
GameApplication::~GameApplication() {
  // Makes this application the current one, so teardown code that asks for Current() reaches it.
  Engine::Application::Scope scope(*this);
  scenes().active().Unload();
  // gameAudio_ is destroyed after this body, so the engine's pointer to it is cleared first.
  SetEffectPlayer(nullptr);
}

void GameApplication::ToggleFullscreen() { renderer().SetFullscreen(!renderer().fullscreen()); }

void GameApplication::BeforeFrame() {
  if (input().GetButtonDown("Fullscreen")) ToggleFullscreen();
  net_->Service();
  gameAudio_->Update();
}

GameApplication& GameApplication::Current() {
  auto* app = dynamic_cast<GameApplication*>(&Engine::Application::Current());
  if (!app) {
    std::fprintf(stderr, "fatal: the current application is not a game application\n");
    std::abort();
  }
  return *app;
}

}  // namespace Orvane
