// The match scene's object pool: one ObjectPooler holding the pools of data/pools.json whose templates exist,
// pre-filled when the scene is set up; the pool list is data, read with errors that name the entry.
#include <gtest/gtest.h>

#include <set>

#include "base/log/LogCapture.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/session/GameApplication.h"
#include "game/session/ObjectPooler.h"
#include "game/session/PoolCatalog.h"

namespace Orvane {
namespace {

std::vector<Pool> ShippedPools() {
  std::string error;
  auto pools = PoolCatalog::Load(PoolCatalog::DefaultFile(), error);
  EXPECT_TRUE(pools) << error;
  return pools.value_or(std::vector<Pool>{});
}

TEST(MatchPools, TheShippedListHoldsThePoolsTheCodeNames) {
  std::set<std::string> names;
  for (const Pool& pool : ShippedPools()) {
    names.insert(pool.poolName);
    EXPECT_FALSE(pool.objectTemplate.empty()) << pool.poolName;
    EXPECT_GT(pool.startingQuantity, 0) << pool.poolName;
  }
  for (const char* named : {"BodyHit", "LandDust", "DamagePopup"}) EXPECT_TRUE(names.count(named)) << named;
}

// Templates registered under the list's names stand in for the effects to come; without them only the pools of
// the effects the content already has are held.
TEST(MatchPools, TheMatchSceneHoldsOnePoolerWithEveryPoolWhoseTemplateExists) {
  for (bool templatesExist : {true, false}) {
    SCOPED_TRACE(templatesExist);
    GameApplication app;
    Engine::Application::Scope scope(app);
    GameContent::Register(app);
    const std::vector<Pool> shipped = ShippedPools();
    ASSERT_FALSE(shipped.empty());
    // The pools whose templates the game's content already brings (effects in data), in the list's order.
    std::vector<Pool> expected;
    for (const Pool& pool : shipped) {
      if (templatesExist || app.templates().Has(pool.objectTemplate)) expected.push_back(pool);
    }
    const bool someLeftOut = expected.size() < shipped.size();
    if (templatesExist) {
      for (const Pool& pool : shipped) {
        if (!app.templates().Has(pool.objectTemplate)) app.templates().Register(pool.objectTemplate, [](Engine::Object&) {});
      }
    }
    Base::LogCapture log(app.log());
    ASSERT_TRUE(app.scenes().LoadSceneImmediately(GameContent::kMatchScene));
    app.Tick(1.0 / 60);

    const auto poolers = app.scene().FindObjectsOfType<ObjectPooler>();
    ASSERT_EQ(poolers.size(), 1u);
    const ObjectPooler& pooler = *poolers.front();
    ASSERT_EQ(pooler.pools.size(), expected.size());
    for (size_t i = 0; i < pooler.pools.size(); ++i) {
      EXPECT_EQ(pooler.pools[i].poolName, expected[i].poolName);
      EXPECT_EQ(pooler.pools[i].pooledObjects.size(), static_cast<size_t>(expected[i].startingQuantity));
      for (const auto& instance : pooler.pools[i].pooledObjects) EXPECT_FALSE(instance.lock()->activeSelf());
    }
    EXPECT_EQ(log.Contains("left out until its template exists"), someLeftOut);
    EXPECT_FALSE(log.Contains("no such template"));
  }
}

TEST(MatchPools, FaultyListsAreRefusedWithTheReason) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"([])", "expected an object"},
      {R"({"pools": 3})", "\"pools\" array"},
      {R"({"pools": [7]})", "pool 0 is not an object"},
      {R"({"pools": [{"template": "Spark"}]})", "pool 0: \"poolName\" is missing"},
      {R"({"pools": [{"poolName": "Hit"}]})", "pool 0: \"template\" is missing"},
      {R"({"pools": [{"poolName": "Hit", "template": "Spark", "startingQuantity": -1}]})", "0 to 1000"},
      {R"({"pools": [{"poolName": "Hit", "template": "Spark", "startingQuantity": 5000}]})", "0 to 1000"},
      {R"({"pools": [{"poolName": "Hit", "template": 4}]})", "field \"template\" has the wrong type"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(PoolCatalog::Parse(c.json, error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
  }
  std::string error;
  const auto pools = PoolCatalog::Parse(R"({"pools": [{"poolName": "Hit", "template": "Spark"}]})", error);
  ASSERT_TRUE(pools) << error;
  EXPECT_EQ(pools->front().startingQuantity, 10) << "the default";
}

}  // namespace
}  // namespace Orvane
