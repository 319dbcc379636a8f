// The match manager and its content on one application without a room: sorting and the draw flag, the clock
// start before synchronisation, set-up defaults, the match settings and map files, and the templates.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/GameContent.h"
#include "game/combat/PlayerControls.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/MapData.h"
#include "game/match/MatchScene.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/JsonData.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

// Gives each test an application with the match scene loaded and no room joined, so the manager
// can be driven directly.
class GameManagerUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes before the load, because the scene is looked up by its name among the
    // registered content.
    GameContent::Register(app);
    app.scenes().LoadSceneImmediately(GameContent::kMatchScene);
  }
  // Looked up on every call and never stored: loading the scene again replaces the manager, and a
  // kept reference would point to the old one.
  GameManager& gm() { return *app.match().instance; }
  // Builds a participant by hand, without a room, carrying nothing but the property the sorting
  // reads.
  NetPlayerPtr Participant(const std::string& name, int deaths) {
    return std::make_shared<NetPlayer>(app.net(), name, Net::Hashtable{{"deaths", Net::Value(int32_t{deaths})}});
  }

  // The fixed seed makes random choices repeat from run to run.
  GameApplication app{[] {
    Engine::ApplicationOptions options;
    options.seed = 7;
    return options;
  }()};
  // Makes the application the current one, which the static calls of GameManager depend on.
  // Declared after it, the scope is also destroyed before it.
  Engine::Application::Scope scope{app};
};

// The deaths of the participants, and the draw flag before and after they are sorted.
struct SortCase {
  std::vector<int> deaths;
  bool drawBefore;
  bool drawAfter;
};

// Names the case in test listings, e.g. "Deaths0-0-1_DrawCleared".
void PrintTo(const SortCase& c, std::ostream* os) {
  *os << "Deaths";
  for (size_t i = 0; i < c.deaths.size(); ++i) *os << (i ? "-" : "") << c.deaths[i];
  if (c.drawBefore) {
    *os << (c.drawAfter ? "_DrawKept" : "_DrawCleared");
  } else {
    *os << (c.drawAfter ? "_DrawSet" : "_NoDrawKept");
  }
}

// Takes the parameter through the interface alone, since TestWithParam would bring in a second
// Test base beside the one of the fixture.
class GameManagerSorting : public GameManagerUnit, public ::testing::WithParamInterface<SortCase> {};

TEST_P(GameManagerSorting, OrdersByDeathsAndClearsTheDrawOnlyWhenTwoDiffer) {
  const SortCase& c = GetParam();
  // Without a room there are no human players to sort, so the list is made of bots, with the flag
  // that says there are some.
  gm().hasBots = true;
  for (size_t i = 0; i < c.deaths.size(); ++i) gm().bots.push_back(Participant("P" + std::to_string(i), c.deaths[i]));
  // Sorting can only clear the flag, never set it, so each case has to choose the value it begins
  // with.
  GameManager::SetIsDraw(c.drawBefore);
  const std::vector<NetPlayerPtr> sorted = gm().SortPlayersByScore();
  ASSERT_EQ(sorted.size(), c.deaths.size());
  std::vector<int> expected = c.deaths;
  std::sort(expected.begin(), expected.end());
  // Compares deaths and not names, as the order among equal deaths is left open.
  for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i]->GetInt("deaths"), expected[i]) << i;
  EXPECT_EQ(GameManager::isDraw(), c.drawAfter);
}

// Three times 2 deaths keep the flag as it was, set or not. A lone participant with 5 is compared
// with nobody and keeps it too, while 0, 0, 1 clears it through the one that differs.
INSTANTIATE_TEST_SUITE_P(GameManager, GameManagerSorting,
                         ::testing::Values(SortCase{{0, 0, 1}, true, false}, SortCase{{1, 0, 0}, true, false},
                                           SortCase{{3, 1, 2}, true, false}, SortCase{{2, 2, 2}, true, true},
                                           SortCase{{2, 2, 2}, false, false}, SortCase{{5}, true, true}));

TEST_F(GameManagerUnit, TheSorterComparesDeathsOnly) {
  const PlayerSorter sorter = gm().SortPlayers();
  // By name A would come before B. The result of 1 below therefore shows that deaths decide.
  NetPlayer many(app.net(), "A", {{"deaths", Net::Value(int32_t{3})}, {"kills", Net::Value(int32_t{0})}});
  NetPlayer few(app.net(), "B", {{"deaths", Net::Value(int32_t{1})}, {"kills", Net::Value(int32_t{9})}});
  NetPlayer none(app.net(), "C", {});
  GameManager::SetIsDraw(true);
  // The equal pair has to come first: the next comparison finds a difference and clears the flag
  // for good.
  EXPECT_EQ(sorter.Compare(few, few), 0);
  EXPECT_TRUE(GameManager::isDraw());
  EXPECT_EQ(sorter.Compare(many, few), 1);
  EXPECT_FALSE(GameManager::isDraw());
  EXPECT_EQ(sorter.Compare(few, many), -1);
  EXPECT_EQ(sorter.Compare(none, few), -1) << "missing deaths count as 0";
}

TEST_F(GameManagerUnit, TheDrawFlagBelongsToEachApplication) {
  GameApplication other;
  GameManager::SetIsDraw(true);
  {
    // Calls in this block go to the other application, which never loaded a match scene and so has
    // no manager. The end of the block makes the fixture's application current again.
    Engine::Application::Scope otherScope(other);
    EXPECT_FALSE(GameManager::isDraw());
    EXPECT_EQ(GameManager::instance(), nullptr);
  }
  EXPECT_TRUE(GameManager::isDraw());
  EXPECT_EQ(GameManager::instance(), &gm());
}

// Records the mode the match manager gives the controls.
class ControlsProbe : public PlayerControls {
 public:
  // Neutral input, as nothing here plays; only the mode is of interest.
  PlayerInput Read() const override { return {}; }
  void SetMobileControls(bool touch) override { modes.push_back(touch); }
  std::vector<bool> modes;
};

TEST_F(GameManagerUnit, TheStartHandsTheCameraTheManagerAndTheControlsTheirMode) {
  for (bool mobile : {true, false}) {
    SCOPED_TRACE(mobile);
    // A fresh scene for each mode, because a manager runs its start only once.
    app.scenes().LoadSceneImmediately(GameContent::kMatchScene);
    std::vector<GameManager*> given;
    ControlsProbe controls;
    // The hook, the controls and the mode can still be set here, since the load does not run the
    // start; the first tick does.
    gm().hooks.giveCameraManager = [&](GameManager& manager) { given.push_back(&manager); };
    gm().controlsManager = &controls;
    gm().useMobileControls = mobile;
    EXPECT_TRUE(given.empty() && controls.modes.empty()) << "not before the start";
    // Two ticks, so that a start that ran twice would show as a second entry in either list.
    app.Tick(1.0 / 60);
    app.Tick(1.0 / 60);
    EXPECT_EQ(given, std::vector<GameManager*>{&gm()});
    EXPECT_EQ(controls.modes, std::vector<bool>{mobile});
  }
}

// Without a connection the service time is 0.0, which is no usable start. The manager remembers
// the request and writes nothing to the room yet.
TEST_F(GameManagerUnit, TheClockStartWaitsForTheSynchronisedClock) {
  ASSERT_EQ(app.net().ServerTime(), 0.0);
  gm().StartGameTimer();
  EXPECT_TRUE(gm().startRoundWhenTimeIsSynced);
  EXPECT_FALSE(app.net().client().RoomProperties().count("gameStartTime"));
}

TEST_F(GameManagerUnit, SetUpStoresTheDefaultTemplateAndKeepsTheScreenAwake) {
  // The fixture's load found no stored choice and wrote the default back to the preferences.
  EXPECT_EQ(app.prefs().GetString(StoredKeys::kSelectedPlayerName), "Player");
  EXPECT_EQ(gm().playerTemplate, "Player");
  EXPECT_EQ(app.device().sleepTimeout, Engine::Device::kNeverSleep);
  EXPECT_FALSE(gm().hasBots);

  // The stored name is read when the manager is set up, so a new choice takes effect with the next
  // load of the scene.
  app.prefs().SetString(StoredKeys::kSelectedPlayerName, "PlayerVex");
  app.scenes().LoadSceneImmediately(GameContent::kMatchScene);
  EXPECT_EQ(gm().playerTemplate, "PlayerVex");
}

TEST_F(GameManagerUnit, TheSceneCarriesTheSettingsOfTheMatchFileAndItsMapsInOrder) {
  std::string error;
  const auto text = JsonData::ReadFile(MatchScene::DefaultFile(), error);
  ASSERT_TRUE(text) << error;
  // The expected values come from the match file itself, so a change to its settings does not
  // break the test.
  const JsonData::Json file = JsonData::Json::parse(*text);
  EXPECT_EQ(gm().AITemplate, file["AITemplate"].get<std::string>());
  EXPECT_EQ(gm().preparationTime, file["preparationTime"].get<int>());
  EXPECT_EQ(gm().multiKillMessages.size(), file["multiKillMessages"].size());
  EXPECT_EQ(gm().multiKillMessages[1].message, file["multiKillMessages"][1]["message"].get<std::string>());
  ASSERT_EQ(gm().maps.size(), file["maps"].size());
  // Goes by index to check the order as well. The map at each place must be the one the file lists
  // there, known by its object name: "Map " and the name in the map's data.
  for (size_t i = 0; i < gm().maps.size(); ++i) {
    ASSERT_NE(gm().maps[i], nullptr) << i;
    const auto data = MapData::Load(DataPaths::Root() / file["maps"][i].get<std::string>(), error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(gm().maps[i]->object().name(), "Map " + data->name);
  }
  EXPECT_EQ(app.scene().Find("GameManager")->GetComponent<GameManager>(), &gm());
}

TEST_F(GameManagerUnit, EveryCombatantTemplateIsRegistered) {
  std::string error;
  const auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error);
  ASSERT_TRUE(characters) << error;
  // Ties two sources together: each character in the catalogue names a template, and the game
  // content must have registered it.
  for (const CharacterData& character : *characters) {
    EXPECT_TRUE(app.templates().Has(character.playerTemplateName)) << character.playerTemplateName;
  }
  EXPECT_TRUE(app.templates().Has("Player"));
  // The bots' template is named in the match file, so it is checked apart from the characters.
  EXPECT_TRUE(app.templates().Has(gm().AITemplate));
}

TEST(MatchSettings, MissingFieldsKeepTheirDefaultsAndWrongTypesAreNamed) {
  GameApplication app;
  Engine::Application::Scope scope(app);
  GameManager& manager = app.scene().CreateObject("m").AddComponent<GameManager>();
  std::vector<std::string> maps;
  std::string error;
  const auto good = JsonData::ParseObject(R"({"AITemplate": "Bot", "maps": ["a.json"]})", error);
  ASSERT_TRUE(good && MatchScene::ReadSettings(*good, manager, maps, error)) << error;
  EXPECT_EQ(manager.AITemplate, "Bot");
  EXPECT_EQ(maps, (std::vector<std::string>{"a.json"}));
  EXPECT_EQ(manager.invulnerabilityDuration, 3.0f);
  EXPECT_EQ(manager.preparationTime, 3);
  EXPECT_TRUE(manager.damagePopups);
  EXPECT_EQ(manager.multikillDuration, 3.0f);

  struct Bad {
    const char* json;
    const char* mentions;
  };
  for (const Bad& bad : {Bad{R"({"preparationTime": "soon"})", "preparationTime"},
                         Bad{R"({"multiKillMessages": [{"bonusScore": "x"}]})", "multiKillMessages 0"},
                         Bad{R"({"multiKillMessages": {}})", "multiKillMessages"}, Bad{"[1]", "object"},
                         Bad{"{", "JSON"}}) {
    error.clear();
    const auto root = JsonData::ParseObject(bad.json, error);
    EXPECT_FALSE(root && MatchScene::ReadSettings(*root, manager, maps, error)) << bad.json;
    EXPECT_NE(error.find(bad.mentions), std::string::npos) << bad.json << " -> " << error;
  }
}

TEST(MatchMapData, EveryShippedMapHasTenSpawnPointsInsideItsBounds) {
  for (const char* file : {"maps/foundry.json", "maps/skyline.json", "maps/canyon.json"}) {
    std::string error;
    const auto map = MapData::Load(DataPaths::Root() / file, error);
    ASSERT_TRUE(map) << error;
    EXPECT_GE(map->playerSpawnPoints.size(), 10u) << file;
    EXPECT_FALSE(map->platforms.empty()) << file;
    EXPECT_FALSE(map->walls.empty()) << file;
    for (const Engine::Vec2& p : map->playerSpawnPoints) {
      // Bounds are half sizes around boundOffset. With bounds of 10 and an offset of 1, x may run
      // from -9 to 11.
      EXPECT_LE(std::abs(p.x - map->boundOffset.x), map->bounds.x) << file;
      EXPECT_LE(std::abs(p.y - map->boundOffset.y), map->bounds.y) << file;
    }
  }
}

TEST(MatchMapData, FaultyMapsAreRefusedWithTheField) {
  struct Bad {
    const char* json;
    const char* mentions;
  };
  for (const Bad& bad : {Bad{R"({"playerSpawnPoints": [[0, 0]]})", "bounds"},
                         Bad{R"({"bounds": [0, 4], "playerSpawnPoints": [[0, 0]]})", "bounds"},
                         Bad{R"({"bounds": [4, 4]})", "playerSpawnPoints"},
                         Bad{R"({"bounds": [4, 4], "playerSpawnPoints": []})", "playerSpawnPoints"},
                         Bad{R"({"bounds": [4, 4], "playerSpawnPoints": [[0]]})", "playerSpawnPoints 0"},
                         Bad{R"({"bounds": [4, 4], "playerSpawnPoints": [[0, 0]], )"
                             R"("walls": [{"center": [0, 0], "size": [1, -1]}]})",
                             "walls 0"},
                         Bad{R"({"bounds": [4, 4], "playerSpawnPoints": [[0, 0]], "platforms": 3})", "platforms"}}) {
    std::string error;
    EXPECT_FALSE(MapData::Parse(bad.json, error)) << bad.json;
    EXPECT_NE(error.find(bad.mentions), std::string::npos) << bad.json << " -> " << error;
  }
}

TEST(MatchMapData, AMapBuildsStaticCollidersThatLeaveTheWorldWhileItIsHidden) {
  GameApplication app;
  Engine::Application::Scope scope(app);
  std::string error;
  const auto data = MapData::Parse(
      R"({"name": "T", "bounds": [10, 5], "boundOffset": [1, 2],
          "platforms": [{"center": [0, -3], "size": [20, 1]}], "walls": [{"center": [-9, 0], "size": [1, 10]}],
          "playerSpawnPoints": [[1, 1], [2, 1]]})",
      error);
  ASSERT_TRUE(data) << error;
  GameMap& map = GameMap::Build(app.scene(), *data);
  EXPECT_EQ(map.bounds, Engine::Vec2(10, 5));
  EXPECT_EQ(map.boundOffset, Engine::Vec2(1, 2));
  ASSERT_EQ(map.playerSpawnPoints.size(), 2u);
  EXPECT_EQ(map.playerSpawnPoints[1]->position(), Engine::Vec3(2, 1, 0));
  const auto colliders = map.object().GetComponentsInChildren<Engine::BoxCollider2D>();
  // The order matters below, where the colliders are picked by index: platforms, then walls, then
  // the dead zone.
  ASSERT_EQ(colliders.size(), 3u) << "the platform, the wall and the dead zone";
  EXPECT_EQ(colliders[0]->size(), Engine::Vec2(20, 1));
  EXPECT_EQ(colliders[0]->transform().position(), Engine::Vec3(0, -3, 0));
  EXPECT_TRUE(colliders[0]->inWorld());
  // The dead zone covers the playing area and a margin around it, as a trigger.
  EXPECT_TRUE(colliders[2]->object().CompareTag("DeadZone"));
  EXPECT_TRUE(colliders[2]->isTrigger());
  // The bounds are half sizes, so 10 by 5 gives 20 by 10, and the margin is added on both sides of
  // each axis.
  EXPECT_EQ(colliders[2]->size(), Engine::Vec2(20, 10) + Engine::Vec2(2 * GameMap::kDeadZoneMargin));
  // Centred on boundOffset and not on the origin, like the playing area it covers.
  EXPECT_EQ(colliders[2]->transform().position(), Engine::Vec3(1, 2, 0));
  // Hiding the map only deactivates its objects, so the collider pointers gathered above stay
  // valid for the check that follows.
  map.object().SetActive(false);
  for (const Engine::BoxCollider2D* collider : colliders) EXPECT_FALSE(collider->inWorld());
}

}  // namespace
}  // namespace Orvane
