// Whole seeded matches with every peer in this process: on every map each ends with a winner or a draw before
// the circle has closed for good, every peer holding the same rankings; one seed played twice gives one hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "game/frontend/ClientSession.h"
#include "game/match/DamageCircleSc.h"
#include "game/sim/MatchSimulation.h"

namespace Orvane {
namespace {

struct SeededCase {
  int map;
  uint64_t seed;
};

// Named by its fields: gtest would print the bytes, padding included, which differ from run to run.
void PrintTo(const SeededCase& c, std::ostream* out) { *out << "map " << c.map << ", seed " << c.seed; }

// Two peers (the second joins the first's room) and two bots: small enough for the sanitizer build, and still
// a master streaming bots to another peer.
SimulationOptions Small(const SeededCase& c) {
  SimulationOptions options;
  options.seed = c.seed;
  options.map = c.map;
  options.humans = 2;
  options.bots = 2;
  options.maxSeconds = 900.0;
  return options;
}

// Seconds a combatant at full health lasts in the dead zone, with room to spare: the last circle may leave
// everyone outside it.
constexpr double kBleedingOut = 60.0;

// The match time at which the first peer's circle has shrunk to its last size.
double LastStageStart(ClientSession& peer) {
  Engine::Application::Scope scope(peer);
  DamageCircleSc* circle = DamageCircleSc::instance();
  if (!circle) return 0.0;
  const float last = circle->settings().floorDiameter;
  double t = 0.0;
  while (t < 3600.0 && circle->CourseAt(t).diameter > last + 0.01f) t += 1.0;
  return t;
}

// Plays the case's match and checks its end; returns its hash.
uint64_t PlayAndCheck(const SeededCase& c) {
  std::vector<std::string> lines;
  MatchSimulation simulation(Small(c), [&](const std::string& line) { lines.push_back(line); });
  EXPECT_TRUE(simulation.Run()) << "no end within " << Small(c).maxSeconds << " game seconds";
  EXPECT_EQ(simulation.peerCount(), 2u);
  EXPECT_TRUE(simulation.PeersAgree());
  const auto& outcome = simulation.peer(0).outcome();
  if (!outcome) {
    ADD_FAILURE() << "no rankings";
    return 0;
  }
  EXPECT_EQ(outcome->rankings.size(), simulation.Participants().size()) << "every participant is ranked";
  EXPECT_LE(outcome->length, LastStageStart(simulation.peer(0)) + kBleedingOut) << "over in the circle's last stage";
  if (!outcome->draw && !outcome->rankings.empty()) {
    EXPECT_EQ(outcome->rankings.front().deaths, 0) << "the winner is the one left standing";
    for (size_t i = 1; i < outcome->rankings.size(); ++i) EXPECT_EQ(outcome->rankings[i].deaths, 1);
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Fight!"), lines.end());
  return simulation.Hash();
}

class SeededMatch : public ::testing::TestWithParam<SeededCase> {};

TEST_P(SeededMatch, EndsWithAWinnerOrADrawThatEveryPeerAgreesOn) { PlayAndCheck(GetParam()); }

// Each case is a ctest entry of its own, so they run side by side; the first map's first match is the one played
// twice below.
INSTANTIATE_TEST_SUITE_P(Maps, SeededMatch,
                         ::testing::Values(SeededCase{0, 4}, SeededCase{1, 2}, SeededCase{1, 5}, SeededCase{2, 3},
                                           SeededCase{2, 6}),
                         [](const auto& info) {
                           return "Map" + std::to_string(info.param.map) + "Seed" + std::to_string(info.param.seed);
                         });

TEST(SeededMatchRepeat, OneSeedPlayedTwiceEndsAlikeWithOneHash) {
  const SeededCase c{0, 1};
  EXPECT_EQ(PlayAndCheck(c), PlayAndCheck(c));
}

}  // namespace
}  // namespace Orvane
