#pragma once
// The match as one peer sees it, as JSON: the scene, the phase and the clock, each participant and each
// combatant, then whatever the scene's MatchDumpSource components add. Written by `orvane --dump` after the
// last frame, and read by tests and scripts. Outside the match scene only the scene and the peer are given.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace Orvane {

class GameApplication;

class MatchDump {
 public:
  /// The dump of `app`'s current scene (made current while it is read).
  static nlohmann::ordered_json Describe(GameApplication& app);
  /// Writes Describe(app) to `file` (its folder is created); false with `error` set when it cannot be written.
  static bool Write(GameApplication& app, const std::filesystem::path& file, std::string& error);
};

}  // namespace Orvane
