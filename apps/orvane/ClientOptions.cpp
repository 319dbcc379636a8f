/*
 * Turns the command line and the environment into the client's settings and folders. Parse binds
 * each option straight to a field, so an option that is not given leaves the field's default, and
 * it returns a status only when the program should stop. The folder methods read the environment
 * on each call, and ProfileDir also uses the parsed profile name, so it belongs after Parse.
 */
#include "ClientOptions.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace Orvane {

std::optional<int> ClientOptions::Parse(int argc, char** argv) {
  CLI::App cli{"Orvane: a side-view 2D multiplayer arena shooter, last one standing."};
  cli.add_flag("--headless", headless, "Run without a window");
  // The "!" makes --no-autoplay store false; with neither flag the optional stays unset and the
  // caller picks the default.
  cli.add_flag("--autoplay,!--no-autoplay", autoplay,
               "Let a bot brain play the local combatant (default: on when headless, off in a window)");
  cli.add_option("--frames", frames, "Stop after this many frames")->check(CLI::Range(1, 1'000'000'000));
  cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame to this file");
  cli.add_option("--input-script", inputScript, "Drive the local combatant's controls from this timed script");
  cli.add_option("--dump", dump, "Write the match as this peer sees it to this JSON file after the last frame");
  cli.add_option("--width", width, "Window width in pixels")->check(CLI::Range(64, 16384));
  cli.add_option("--height", height, "Window height in pixels")->check(CLI::Range(64, 16384));
  cli.add_option("--profile", profile, "Profile name (its folder holds the preferences)");
  cli.add_option("--seed", seed, "Seed of the random generator (default: a fresh one each run)");
  cli.add_option("--name", name, "Player name");
  cli.add_option("--server", server, "Room server HOST:PORT (default: an embedded server on loopback)");
  cli.add_option("--log-level", logLevel, "debug, info, warning or error")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  // Filled apart from the member, which is set only once the subcommand was given and its counts
  // passed.
  SimOptions simulation;
  CLI::App* sim = cli.add_subcommand(
      "sim", "Play one whole match with every peer in this process on a simulated clock, as fast as it goes");
  // Required only when the subcommand is used; a plain client run needs no seed.
  sim->add_option("--seed", simulation.seed, "Seed of the match: the same seed plays the same match")->required();
  sim->add_option("--bots", simulation.bots, "Bots in the match")->check(CLI::Range(0, 31));
  sim->add_option("--humans", simulation.humans, "Humans in the match, each played by a bot brain")
      ->check(CLI::Range(1, 8));
  sim->add_option("--map", simulation.map, "The map's name (default: one drawn from the seed)");
  try {
    cli.parse(argc, argv);
    if (sim->parsed()) {
      // The ranges alone let --bots 0 --humans 1 through, a match of one. Throwing inside the try
      // reports it like any other bad option.
      if (simulation.bots + simulation.humans < 2) throw CLI::ValidationError("a match needs two combatants");
      this->sim = simulation;
    }
  } catch (const CLI::ParseError& e) {
    // Help arrives here too, as a ParseError whose exit status is 0.
    return cli.exit(e);
  }
  return std::nullopt;
}

namespace {
// $<variable>, else ~/<underHome>, else the temporary folder: the XDG base directory rule.
std::filesystem::path XdgFolder(const char* variable, const std::filesystem::path& underHome) {
  // A variable set to an empty string counts as unset.
  if (const char* xdg = std::getenv(variable); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / underHome;
  return std::filesystem::temp_directory_path();
}
}  // namespace

std::filesystem::path ClientOptions::ProfileDir() const {
  // The override is taken whole: neither "orvane" nor the profile name is appended, so --profile
  // does not change the folder.
  if (const char* dir = std::getenv("ORVANE_PROFILE_DIR"); dir && *dir) return dir;
  // With HOME=/home/u, no XDG_DATA_HOME and the default profile this gives
  // /home/u/.local/share/orvane/default.
  return XdgFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share") / "orvane" / profile;
}

std::filesystem::path ClientOptions::CacheDir() {
  if (const char* dir = std::getenv("ORVANE_CACHE_DIR"); dir && *dir) return dir;
  return XdgFolder("XDG_CACHE_HOME", ".cache") / "orvane";
}

}  // namespace Orvane
