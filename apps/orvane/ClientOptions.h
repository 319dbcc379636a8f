#pragma once
// The client's command line and where its profile lives.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Orvane {

/// `orvane sim`: one whole match with every peer in this process.
struct SimOptions {
  uint64_t seed = 0;
  int bots = 5;
  int humans = 1;
  /// A map's name (any case); empty: one drawn from the seed.
  std::string map;
};

class ClientOptions {
 public:
  bool headless = false;
  std::optional<int> frames;  ///< unset: until the window closes, or (headless) the match's rankings
  /// Set by --autoplay / --no-autoplay; unset: on when headless, off in a window.
  std::optional<bool> autoplay;
  std::filesystem::path screenshot;
  /// Timed control input for the local combatant (see InputScript.h); empty: none.
  std::filesystem::path inputScript;
  /// Where the match as this peer sees it is written, as JSON, after the last frame; empty: nowhere.
  std::filesystem::path dump;
  int width = 1280;
  int height = 720;
  std::string profile = "default";
  std::optional<uint64_t> seed;
  std::string name;    ///< player name, for the network session
  std::string server;  ///< HOST:PORT; empty: an embedded server on loopback
  std::string logLevel = "info";
  /// Set when the command line asked for `orvane sim`.
  std::optional<SimOptions> sim;

  /// Parses the command line. Returns an exit status when the program should stop now (help, bad option).
  std::optional<int> Parse(int argc, char** argv);
  /// $ORVANE_PROFILE_DIR if set, else $XDG_DATA_HOME/orvane/<profile> (XDG_DATA_HOME defaulting to
  /// ~/.local/share).
  std::filesystem::path ProfileDir() const;
  /// $ORVANE_CACHE_DIR if set, else $XDG_CACHE_HOME/orvane (XDG_CACHE_HOME defaulting to ~/.cache): files the
  /// client makes and can make again, shared by every profile.
  static std::filesystem::path CacheDir();
};

}  // namespace Orvane
