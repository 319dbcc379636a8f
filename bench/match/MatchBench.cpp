// Whole seeded matches as `orvane sim` plays them, 8 combatants (1 autoplaying human and 7 bots) with every peer
// in this process on one core: game seconds per wall second, the spread of match lengths, and which bot
// template wins how often and how many it kills. A match that does not end within the simulation's limit counts
// as unfinished.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "game/frontend/ClientSession.h"
#include "game/sim/MatchSimulation.h"

namespace {

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at =
      std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5));
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Match benchmark: whole seeded matches of orvane sim"};
  int seeds = 50;
  int firstSeed = 1;
  int bots = 7;
  cli.add_option("--seeds", seeds, "how many seeds")->capture_default_str();
  cli.add_option("--first-seed", firstSeed, "the first seed; the others follow it")->capture_default_str();
  cli.add_option("--bots", bots, "bots besides the one autoplaying human")->capture_default_str();
  CLI11_PARSE(cli, argc, argv);
  Engine::Application::CurrentLog().SetConsoleLevel(Base::LogLevel::Error);

  std::vector<double> lengths;
  std::map<std::string, int> wins;
  std::map<std::string, int> entries;
  std::map<std::string, int> kills;
  int unfinished = 0;
  int draws = 0;
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
    Orvane::SimulationOptions options;
    options.seed = static_cast<uint64_t>(seed);
    options.bots = bots;
    Orvane::MatchSimulation simulation(options, [](const std::string&) {});
    const auto started = std::chrono::steady_clock::now();
    const bool ended = simulation.Run();
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    gameSeconds += simulation.seconds();
    for (const std::string& participant : simulation.Participants()) ++entries[simulation.TemplateOf(participant)];
    const auto& outcome = simulation.peer(0).outcome();
    if (!ended || !outcome) {
      ++unfinished;
      std::fprintf(stderr, "seed %d: no end within %.0f game seconds\n", seed, options.maxSeconds);
      continue;
    }
    lengths.push_back(outcome->length);
    for (const auto& standing : outcome->rankings) kills[simulation.TemplateOf(standing.name)] += standing.kills;
    if (outcome->draw || outcome->rankings.empty()) {
      ++draws;
    } else {
      ++wins[simulation.TemplateOf(outcome->rankings.front().name)];
    }
    std::fprintf(stderr, "seed %d: %.1f s, %s\n", seed, outcome->length,
                 outcome->draw ? "draw" : outcome->rankings.front().name.c_str());
  }

  const auto within = std::count_if(lengths.begin(), lengths.end(), [](double s) { return s >= 90.0 && s <= 300.0; });
  std::printf("matches: %d of %d+%d combatants, %d ended, %d unfinished, %d draws\n", seeds, 1, bots,
              static_cast<int>(lengths.size()), unfinished, draws);
  std::printf("speed: %.0f game seconds in %.1f wall seconds = %.0fx real time (one core, menu included)\n",
              gameSeconds, wallSeconds, wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0);
  std::printf("length s: min %.1f  p5 %.1f  median %.1f  p95 %.1f  max %.1f; within 90-300 s: %.0f%%\n",
              Percentile(lengths, 0.0), Percentile(lengths, 0.05), Percentile(lengths, 0.5), Percentile(lengths, 0.95),
              Percentile(lengths, 1.0), lengths.empty() ? 0.0 : 100.0 * static_cast<double>(within) / lengths.size());
  std::printf("%-10s %8s %6s %8s %12s\n", "template", "entries", "wins", "win%", "kills/entry");
  for (const auto& [name, count] : entries) {
    const int won = wins.count(name) ? wins.at(name) : 0;
    std::printf("%-10s %8d %6d %7.1f%% %12.2f\n", name.c_str(), count, won, 100.0 * won / count,
                static_cast<double>(kills[name]) / count);
  }
  return 0;
}
