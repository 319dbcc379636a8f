#pragma once
// Registers every scene (in build order) and every object template of the game with an application.
namespace Orvane {

class GameApplication;

namespace GameContent {

inline constexpr const char* kMainMenuScene = "MainMenu";
inline constexpr const char* kLoadingScene = "LoadingScreen";
inline constexpr const char* kMatchScene = "Game";

void Register(GameApplication& app);

}  // namespace GameContent
}  // namespace Orvane
