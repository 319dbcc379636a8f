// The Orvane client: the main menu in a window (the player presses Match), or a headless player that presses
// it by itself and lets a bot brain play its combatant; both go into the match and tell the way and the fight on
// stdout, and a headless run ends after the rankings. A headless run can still write what the window would show
// as a PNG. `orvane sim` plays one whole match with every peer in this process, as fast as it goes.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <random>

#include "ClientOptions.h"
#include "RoomServiceLink.h"
#include "engine/audio/SdlAudio.h"
#include "engine/core/Application.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/core/FrameLoop.h"
#include "engine/render/SdlRenderer.h"
#include "game/combat/InputScriptBackend.h"
#include "game/frontend/ClientSession.h"
#include "game/match/MatchDump.h"
#include "game/sim/MatchSimulation.h"

namespace {

void PrintLine(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

int RunSimulation(const Orvane::SimOptions& sim) {
  Engine::Application::CurrentLog().SetConsoleLevel(Base::LogLevel::Error);
  Orvane::SimulationOptions options;
  options.seed = sim.seed;
  options.bots = sim.bots;
  options.humans = sim.humans;
  if (!sim.map.empty()) {
    const std::vector<std::string> names = Orvane::MatchSimulation::MapNames();
    const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
      return Lower(name) == Lower(sim.map);
    });
    if (found == names.end()) {
      std::string known;
      for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
      std::fprintf(stderr, "orvane: no map \"%s\" (the maps: %s)\n", sim.map.c_str(), known.c_str());
      return 2;
    }
    options.map = static_cast<int>(found - names.begin());
  }
  Orvane::MatchSimulation simulation(options, PrintLine);
  const bool ended = simulation.Run();
  if (!ended) {
    std::fprintf(stderr, "orvane: the match did not end within %.0f game seconds\n", options.maxSeconds);
    return 1;
  }
  std::printf("Hash: %016" PRIx64 "\n", simulation.Hash());
  std::fflush(stdout);
  if (!simulation.PeersAgree()) {
    std::fprintf(stderr, "orvane: the peers do not agree on the rankings\n");
    return 1;
  }
  return 0;
}

int Run(const Orvane::ClientOptions& options) {
  if (options.sim) return RunSimulation(*options.sim);
  // A bad script is refused before anything starts.
  std::optional<Orvane::InputScript> script;
  if (!options.inputScript.empty()) {
    std::string error;
    script = Orvane::InputScript::Load(options.inputScript, error);
    if (!script) {
      std::fprintf(stderr, "orvane: %s\n", error.c_str());
      return 2;
    }
  }

  const Base::LogLevel level = Base::ParseLogLevel(options.logLevel).value_or(Base::LogLevel::Info);
  Engine::Application::CurrentLog().SetConsoleLevel(level);

  bool headless = options.headless;
  if (headless) {
    std::puts("orvane: running headless");
  } else if (!Engine::SdlRenderer::DisplayAvailable()) {
    headless = true;
    std::puts("orvane: no display, running headless");
  }
  std::fflush(stdout);

  Engine::ApplicationOptions app;
  app.profileDir = options.ProfileDir();
  app.cacheDir = Orvane::ClientOptions::CacheDir();
  // Unseeded runs differ: every player's client making the same "random" choices would show.
  std::random_device entropy;
  app.seed = options.seed ? *options.seed : (uint64_t{entropy()} << 32) ^ entropy();
  // Headless runs draw only when a screenshot is wanted, on the software renderer off-screen.
  if (!headless || !options.screenshot.empty()) {
    Engine::SdlRendererOptions rendererOptions;
    rendererOptions.width = options.width;
    rendererOptions.height = options.height;
    rendererOptions.offscreen = headless;
    rendererOptions.keepFrames = !options.screenshot.empty();
    auto renderer = Engine::SdlRenderer::Create(rendererOptions);
    if (!renderer) return 1;
    if (!headless) {
      const Engine::SdlRenderer* surface = renderer.get();
      app.input = std::make_unique<Engine::SdlInputBackend>(surface->screenMapping());
    }
    app.renderer = std::move(renderer);
  } else {
    app.renderer = std::make_unique<Engine::NullRenderer>(options.width, options.height);
  }
  if (!headless) app.audio = Engine::SdlAudio::Create();
  if (script) app.input = Orvane::InputScriptBackend::ForMatch(std::move(*script), std::move(app.input));

  std::string error;
  const auto service = Orvane::RoomServiceLink::Open(options.server, error);  // outlives the session
  if (!service) {
    std::fprintf(stderr, "orvane: %s\n", error.c_str());
    return 2;
  }
  Orvane::ClientSessionOptions session;
  session.name = options.name;
  session.net = service->SessionOptions();
  session.where = service->where();
  session.app = std::move(app);
  session.autoMatch = headless;
  session.autoplay = options.autoplay.value_or(headless);
  session.quitWhenRanked = headless;
  const auto application = std::make_unique<Orvane::ClientSession>(std::move(session), PrintLine);
  application->log().SetConsoleLevel(level);

  Engine::FrameLoop loop(*application);
  loop.Run(options.frames.value_or(-1));
  int status = 0;
  if (!options.dump.empty()) {
    std::string dumpError;
    if (!Orvane::MatchDump::Write(*application, options.dump, dumpError)) {
      std::fprintf(stderr, "orvane: %s\n", dumpError.c_str());
      status = 1;
    }
  }
  if (options.screenshot.empty()) return status;
  std::error_code folderError;  // a folder that cannot be made shows as the PNG's failure below
  if (options.screenshot.has_parent_path()) {
    std::filesystem::create_directories(options.screenshot.parent_path(), folderError);
  }
  return application->renderer().SavePng(options.screenshot) ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Orvane::ClientOptions options;
  if (auto status = options.Parse(argc, argv)) return *status;
  const int status = Run(options);
  SDL_Quit();
  return status;
}
