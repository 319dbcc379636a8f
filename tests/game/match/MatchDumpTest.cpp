// The match dump as each peer sees its match: the phase and clock, every participant, every combatant (its own
// marked), and the parts of the scene's other dump sources; written to a file, and outside a match.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/match/MatchDump.h"
#include "game/match/MatchDumpSource.h"

namespace Orvane {
namespace {

using Json = nlohmann::ordered_json;
using Testing::MatchFixture;
using Testing::MatchRoomSetup;
using Testing::MultiPeerHarness;

constexpr int kFrames = 600;

// Two peers in one match: Ann on peer 0, which is the master, and Bo on peer 1, with the bots Rex
// and Zed.
class MatchDumpTest : public ::testing::Test {
 protected:
  MatchDumpTest() : match_(harness_, 2) {}
  void SetUp() override { ASSERT_TRUE(match_.StartMatch(MatchRoomSetup::Of({"Ann", "Bo"}, {"Rex", "Zed"}))); }

  // Builds a new dump from the peer's present state on each call, so two dumps match only if
  // nothing changed between them.
  Json Dump(size_t peer) { return MatchDump::Describe(match_.peer(peer)); }
  // Returns the first entry with that name, or null if there is none. The pointer goes into the
  // list that was passed, so the dump must be kept in a variable while it is used.
  static const Json* Named(const Json& list, const std::string& name) {
    for (const Json& entry : list) {
      if (entry["name"] == name) return &entry;
    }
    return nullptr;
  }

  // Declared before match_, which is built on it; members are destroyed in reverse order, so the
  // match goes first.
  MultiPeerHarness harness_;
  MatchFixture match_;
};

TEST_F(MatchDumpTest, EachPeerListsEveryParticipantAndCombatantMarkingItsOwn) {
  // Waits for all four combatants, the two humans' and the two bots'.
  ASSERT_TRUE(match_.StepUntilRunning(4));
  for (size_t peer = 0; peer < 2; ++peer) {
    SCOPED_TRACE(peer);
    const Json dump = Dump(peer);
    const std::string self = peer == 0 ? "Ann" : "Bo";
    EXPECT_EQ(dump["scene"], "Game");
    EXPECT_EQ(dump["peer"]["name"], self);
    EXPECT_EQ(dump["peer"]["master"], peer == 0);

    ASSERT_EQ(dump["participants"].size(), 4u);
    for (const char* name : {"Ann", "Bo", "Rex", "Zed"}) {
      const Json* participant = Named(dump["participants"], name);
      ASSERT_NE(participant, nullptr) << name;
      const bool bot = name == std::string("Rex") || name == std::string("Zed");
      EXPECT_EQ((*participant)["bot"], bot) << name;
      // Bots have no connection of their own, so they carry actor number 0, while each human's
      // number is not 0.
      EXPECT_EQ((*participant)["actor"] == 0, bot) << name;
      EXPECT_EQ((*participant)["local"], name == self) << name;
      EXPECT_EQ((*participant)["deaths"], 0) << name;
    }

    ASSERT_EQ(dump["combatants"].size(), 4u);
    for (const Json& combatant : dump["combatants"]) {
      const std::string name = combatant["name"];
      // Only the peer's own human is marked. Rex and Zed are not marked as own on the master
      // either, although it controls them.
      EXPECT_EQ(combatant["own"], name == self) << name;
      EXPECT_EQ(combatant["bot"], name == "Rex" || name == "Zed") << name;
      EXPECT_EQ(combatant["alive"], true) << name;
      EXPECT_EQ(combatant["position"].size(), 2u) << name;
      EXPECT_NE(combatant["viewId"], 0) << name;
    }
  }
}

TEST_F(MatchDumpTest, ScoresAndThePhaseFollowTheMatch) {
  EXPECT_EQ(Dump(1)["phase"], "countdown");
  EXPECT_GT(Dump(1)["countdown"].get<double>(), 0.0);
  // One count belongs to a bot and one to a human, as the two are kept differently: a bot has no
  // player of its own in the room. Both are read back on peer 1, which is not the master.
  match_.AddDeaths("Zed", 1);
  match_.AddDeaths("Bo", 2);
  // The countdown has to fall below zero, not just reach it. It is read on peer 1 because that is
  // the peer dumped next.
  const auto countdownOver = [&] { return match_.On(1, [&] { return match_.gm(1)->countdown() < 0.0f; }); };
  ASSERT_TRUE(harness_.StepUntil(countdownOver, kFrames));
  harness_.Step(2);
  const Json dump = Dump(1);
  EXPECT_EQ(dump["phase"], "running");
  EXPECT_EQ(dump["started"], true);
  // No frame is stepped between the dump and this comparison, so the two values can differ only by
  // rounding.
  EXPECT_NEAR(dump["clock"].get<double>(), match_.gm(1)->elapsedTime, 1e-9);
  EXPECT_GT(dump["clock"].get<double>(), 2.9) << "the clock runs from the countdown's start";
  EXPECT_EQ((*Named(dump["participants"], "Zed"))["deaths"], 1);
  EXPECT_EQ((*Named(dump["participants"], "Bo"))["deaths"], 2);
}

// Another subsystem's part, as the pickups and the circle add theirs.
class PartStandIn : public Engine::Component, public MatchDumpSource {
 public:
  // The inner braces make a key and value pair, so this stores the object {"radius": 12.5}; with a
  // single pair of braces the library would store a two-element array.
  void AddToDump(Json& match) const override { match["standIn"] = {{"radius", 12.5}}; }
};

TEST_F(MatchDumpTest, SourcesInTheSceneAddTheirParts) {
  // Nothing registers the component with the dump: being in the scene is enough. It is created on
  // peer 0 only, so peer 1's dump must lack the part.
  match_.On(0, [&] { match_.peer(0).scene().CreateObject("StandIn").AddComponent<PartStandIn>(); });
  EXPECT_EQ(Dump(0)["standIn"]["radius"], 12.5);
  EXPECT_FALSE(Dump(1).contains("standIn"));
}

TEST_F(MatchDumpTest, WritesJsonToAFileInAFolderItMakes) {
  const std::string file = ::testing::TempDir() + "/match-dump-test/deeper/d.json";
  // Clears what an earlier run left behind, so that Write has to make both folder levels itself.
  std::filesystem::remove_all(::testing::TempDir() + "/match-dump-test");
  std::string error;
  ASSERT_TRUE(MatchDump::Write(match_.peer(0), file, error)) << error;
  std::ifstream in(file);
  // With the last argument false, malformed text gives a discarded value instead of an exception,
  // which the next line turns into a test failure.
  const Json read = Json::parse(in, nullptr, false);
  ASSERT_FALSE(read.is_discarded());
  // No frame has passed since the write, so a new dump must equal the one read back.
  EXPECT_EQ(read, Dump(0));

  // The path runs through the dump file just written, as if that were a folder, so the folder
  // cannot be made. The error must then name the full path.
  const std::string underAFile = file + "/not-a-folder.json";
  EXPECT_FALSE(MatchDump::Write(match_.peer(0), underAFile, error));
  EXPECT_EQ(error, "cannot write the dump to " + underAFile);
}

// The peer is in no room and its scene holds a single plain object. The match's keys must then be
// absent altogether, not present with empty values.
TEST(MatchDumpOutsideAMatch, GivesTheSceneAndThePeerOnly) {
  MultiPeerHarness harness;
  GameApplication& peer = harness.AddPeer([](GameApplication& app) {
    app.scenes().Register("Menu", [](Engine::Scene& s) { s.CreateObject("Menu"); });
    app.scenes().LoadSceneImmediately("Menu");
  });
  harness.Step();
  const Json dump = MatchDump::Describe(peer);
  EXPECT_EQ(dump["scene"], "Menu");
  EXPECT_EQ(dump["peer"]["inRoom"], false);
  EXPECT_FALSE(dump.contains("phase"));
  EXPECT_FALSE(dump.contains("combatants"));
}

}  // namespace
}  // namespace Orvane
