#pragma once
// Builds the "MainMenu" scene: the backdrop, the background music, the Connector with its settings from
// data/matchmaking.json and the character selector with the list from data/characters.json, and writes the
// stored defaults that are missing. The rest of the menu comes with the front end.
namespace Engine {
class Scene;
}

namespace Orvane {

class MainMenuScene {
 public:
  static void Build(Engine::Scene& scene);
};

}  // namespace Orvane
