// A headless player's match driven by an input script, as `orvane --headless --input-script` plays it, on the
// simulated room service: the script fires and throws, and the match dump shows the shots and their effects,
// fewer grenades and rounds than the player started with, the pickups the master spawned and, once the first
// wait is over, a circle that has shrunk.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "game/combat/InputScriptBackend.h"
#include "game/frontend/ClientSession.h"
#include "game/match/GameManager.h"
#include "game/match/MatchDump.h"
#include "game/session/SimulatedService.h"

namespace Orvane {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kFrame = 1.0 / 60.0;

// Match clock seconds: fire at the map's middle, throwing two grenades meanwhile.
constexpr const char* kScript =
    "0 60 fire aim=0,2\n"
    "1 1 grenade\n"
    "2.5 2.5 grenade\n";

class ScriptedFight : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto script = InputScript::Parse(kScript, error);
    ASSERT_TRUE(script) << error;
    ClientSessionOptions options;
    options.name = "Ann";
    options.net.transport = service_.Link();
    options.net.clock = &service_.Clock();
    options.where = "the simulated room service";
    options.app.seed = 7;
    options.app.input = InputScriptBackend::ForMatch(std::move(*script), nullptr);
    options.map = 0;
    options.requiredPlayers = 6;  // a full room: the bots fight on past the circle's first wait
    session_ = std::make_unique<ClientSession>(std::move(options), [](const std::string&) {});
    session_->log().SetConsoleLevel(Base::LogLevel::Error);
  }
  void TearDown() override { session_.reset(); }  // before the service its link leads to

  /// Frames until the match clock reaches `seconds` (bounded: the menu, the bots joining and the countdown
  /// come first); false when it never does.
  bool RunUntilClock(double seconds) {
    for (int frame = 0; frame < static_cast<int>((seconds + 90.0) / kFrame); ++frame) {
      service_.Advance(kFrame);
      session_->Tick(kFrame);
      const GameManager* gm = session_->match().instance;
      if (gm && gm->gameStarted && gm->startTime != 0.0 && gm->elapsedTime >= seconds) return true;
    }
    return false;
  }
  Json Dump() { return MatchDump::Describe(*session_); }
  static const Json* Own(const Json& match) {
    for (const Json& combatant : match["combatants"]) {
      if (combatant["own"] == true) return &combatant;
    }
    return nullptr;
  }

  SimulatedService service_{11};
  std::unique_ptr<ClientSession> session_;
};

TEST_F(ScriptedFight, TheDumpShowsTheShotsTheThrowsThePickupsAndTheShrunkCircle) {
  // Before the first shot: what the player starts with, and the circle's first size.
  ASSERT_TRUE(RunUntilClock(0.0));
  const Json start = Dump();
  const Json* fresh = Own(start);
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE((*fresh)["weapon"].is_object());
  const int grenades = (*fresh)["grenades"];
  const int ammo = (*fresh)["weapon"]["ammo"];
  ASSERT_GT(grenades, 0) << "the character starts with grenades to throw";
  const float radius = start["circle"]["radius"];

  ASSERT_TRUE(RunUntilClock(3.5));
  const Json fight = Dump();
  const Json* own = Own(fight);
  ASSERT_NE(own, nullptr) << "alive a few seconds in";
  EXPECT_LT((*own)["grenades"], grenades);
  ASSERT_TRUE((*own)["weapon"].is_object());
  EXPECT_EQ((*own)["weapon"]["name"], (*fresh)["weapon"]["name"]) << "standing still, it took no other gun";
  EXPECT_LT((*own)["weapon"]["ammo"], ammo);
  int effects = 0;
  for (const auto& [name, count] : fight["effects"].items()) effects += count.get<int>();
  EXPECT_TRUE(!fight["projectiles"].empty() || effects > 0) << "shots in flight, or what they left";
  EXPECT_FALSE(fight["pickups"].empty()) << "every point spawned at the start";

  ASSERT_TRUE(RunUntilClock(40.0));
  const Json later = Dump();
  ASSERT_EQ(later["phase"], "running");
  EXPECT_LT(later["circle"]["radius"].get<float>(), radius);
  EXPECT_FALSE(later["pickups"].empty());
}

}  // namespace
}  // namespace Orvane
