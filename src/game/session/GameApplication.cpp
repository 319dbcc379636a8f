#include "game/session/GameApplication.h"

#include <cstdio>
#include <cstdlib>

namespace Orvane {

GameApplication::GameApplication(Engine::ApplicationOptions options) : Engine::Application(std::move(options)) {}

GameApplication& GameApplication::Current() {
  auto* app = dynamic_cast<GameApplication*>(&Engine::Application::Current());
  if (!app) {
    std::fprintf(stderr, "fatal: the current application is not a game application\n");
    std::abort();
  }
  return *app;
}

}  // namespace Orvane
