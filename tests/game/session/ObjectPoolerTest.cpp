/*
 * Checks how a pooler hands out ready-made objects. Spawn takes the first pool with the requested
 * name, reuses its lowest-indexed inactive copy, and adds one copy when all are in use. There is
 * no release call: an object goes back to its pool when it is set inactive. The fixture provides
 * an application with two templates and builds poolers whose pools are set before set-up runs. The
 * tests then look straight into the pools' weak pointers to see which copy was served and how far
 * a pool has grown.
 */
#include <gtest/gtest.h>

#include "base/log/LogCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "game/session/ObjectPooler.h"

namespace {

using Engine::Object;
using Engine::Quat;
using Engine::Vec3;

// Remembers where its object stood when it was enabled.
struct EnableProbe : Engine::Component {
  void OnEnable() override { seenAtEnable = transform().position(); }
  // No test spawns at -1, so this value marks a probe that was never enabled.
  Vec3 seenAtEnable{-1.0f};
};

class ObjectPoolerTest : public ::testing::Test {
 protected:
  ObjectPoolerTest() : scope(app) {
    app.templates().Register("Bullet", [](Object& root) { root.AddComponent<EnableProbe>(); });
    app.templates().Register("Spark", [](Object&) {});
  }

  // The scene owns the holder and so the pooler; callers get just a reference, valid as long as
  // the holder exists.
  ObjectPooler& MakePooler(std::vector<Pool> pools) {
    Object& holder = app.scene().CreateObject("Pooler");
    holder.SetActive(false);  // so that the pools are set before set-up
    auto& pooler = holder.AddComponent<ObjectPooler>();
    pooler.pools = std::move(pools);
    // Activating the holder runs the pooler's set-up, which fills the pools. They are complete by
    // the time the reference is returned.
    holder.SetActive(true);
    return pooler;
  }

  static Pool MakePool(std::string name, std::string objectTemplate, int quantity) {
    Pool pool;
    pool.poolName = std::move(name);
    pool.objectTemplate = std::move(objectTemplate);
    pool.startingQuantity = quantity;
    return pool;
  }

  // Declared before scope, which is built from it. Members are destroyed in reverse order, so the
  // scope also closes while the application still exists.
  Engine::Application app;
  Engine::Application::Scope scope;
};

TEST_F(ObjectPoolerTest, PrefillsInactiveCopiesInArrayOrder) {
  ObjectPooler& pooler = MakePooler({MakePool("Bullet", "Bullet", 3), MakePool("Spark", "Spark", 2)});
  ASSERT_EQ(pooler.pools[0].pooledObjects.size(), 3u);
  ASSERT_EQ(pooler.pools[1].pooledObjects.size(), 2u);
  for (const Pool& pool : pooler.pools) {
    for (const auto& weak : pool.pooledObjects) EXPECT_FALSE(weak.lock()->activeSelf());
  }
  // Creation order: the Bullet copies were made before the Spark copies.
  const auto& objects = app.scene().objects();
  // Turns a pooled copy into its position in the scene's object list, so that creation order can
  // be compared as numbers.
  const auto indexOf = [&](const std::weak_ptr<Object>& w) {
    return std::find(objects.begin(), objects.end(), w.lock()) - objects.begin();
  };
  EXPECT_LT(indexOf(pooler.pools[0].pooledObjects[2]), indexOf(pooler.pools[1].pooledObjects[0]));
}

TEST_F(ObjectPoolerTest, ExhaustedPoolGrowsByOneThenReusesLowestIndex) {
  ObjectPooler& pooler = MakePooler({MakePool("Bullet", "Bullet", 3)});
  std::vector<Object*> taken;
  // Uses up the three starting copies. None is set inactive again, so the next Spawn has to add a
  // fourth, at index 3.
  for (int i = 0; i < 3; ++i) taken.push_back(pooler.Spawn("Bullet", Vec3(i, 0, 0), Quat(1, 0, 0, 0)));
  Object* fourth = pooler.Spawn("Bullet", Vec3(7, 8, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(pooler.pools[0].pooledObjects.size(), 4u);
  EXPECT_EQ(pooler.pools[0].pooledObjects[3].lock().get(), fourth);
  EXPECT_TRUE(fourth->activeSelf());
  EXPECT_EQ(fourth->transform().position(), Vec3(7, 8, 0));

  for (Object* o : taken) o->SetActive(false);
  fourth->SetActive(false);
  // The grown copy was freed last, yet index 0 is served: the choice goes by position in the pool
  // and not by which copy was freed most recently.
  EXPECT_EQ(pooler.Spawn("Bullet", Vec3(0), Quat(1, 0, 0, 0)), pooler.pools[0].pooledObjects[0].lock().get());
}

// Names must match exactly: other case, a trailing space or an empty name finds nothing. Two pools
// share one name here, to show which of them answers.
TEST_F(ObjectPoolerTest, LookupRules) {
  ObjectPooler& pooler = MakePooler({MakePool("Bullet", "Bullet", 1), MakePool("Bullet", "Spark", 1)});
  struct Case {
    const char* requested;
    bool found;
  };
  const Case cases[] = {{"Bullet", true}, {"bullet", false}, {"Bullet ", false}, {"", false}};
  for (const Case& c : cases) {
    // A new capture for each case keeps the count at exactly one line per failed lookup.
    Base::LogCapture capture(app.log());
    Object* spawned = pooler.Spawn(c.requested, Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_EQ(spawned != nullptr, c.found) << c.requested;
    if (c.found) {
      EXPECT_EQ(spawned, pooler.pools[0].pooledObjects[0].lock().get()) << "the earlier pool of a name wins";
      spawned->SetActive(false);
    } else {
      ASSERT_EQ(capture.lines().size(), 1u);
      EXPECT_EQ(capture.lines()[0], std::string("There's no pool named \"") + c.requested +
                                        "\"! Check the spelling or add a new pool with that name.");
    }
  }
  EXPECT_EQ(pooler.pools[1].pooledObjects.size(), 1u) << "the later pool of the same name is never served";
}

TEST_F(ObjectPoolerTest, EmptyPoolArrayBehavesLikeAnUnknownName) {
  ObjectPooler& pooler = MakePooler({});
  Base::LogCapture capture(app.log());
  // Counted after the pooler is built, so its holder is already included and only Spawn could
  // change the number.
  const size_t before = app.scene().objects().size();
  EXPECT_EQ(pooler.Spawn("Bullet", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
  EXPECT_TRUE(capture.Contains("There's no pool named \"Bullet\"!"));
  EXPECT_EQ(app.scene().objects().size(), before) << "nothing is created";
}

// A reused copy is switched on first and placed second. Its OnEnable therefore still sees (3, 4,
// 0), where it was last used, and not the new (9, 9, 0), so code in OnEnable must not rely on the
// spawn position.
TEST_F(ObjectPoolerTest, ReusedInstanceIsActivatedBeforeItIsMoved) {
  ObjectPooler& pooler = MakePooler({MakePool("Bullet", "Bullet", 1)});
  Object* bullet = pooler.Spawn("Bullet", Vec3(3, 4, 0), Quat(1, 0, 0, 0));
  bullet->SetActive(false);
  Object* again = pooler.Spawn("Bullet", Vec3(9, 9, 0), Quat(1, 0, 0, 0));
  ASSERT_EQ(again, bullet);
  EXPECT_EQ(again->GetComponent<EnableProbe>()->seenAtEnable, Vec3(3, 4, 0));
  EXPECT_EQ(again->transform().position(), Vec3(9, 9, 0));
}

// The first copy stays active, so the second Spawn finds none free and adds another: two calls,
// two copies.
TEST_F(ObjectPoolerTest, ZeroStartingQuantityGrowsOnePerSpawn) {
  ObjectPooler& pooler = MakePooler({MakePool("Spark", "Spark", 0)});
  EXPECT_TRUE(pooler.pools[0].pooledObjects.empty());
  pooler.Spawn("Spark", Vec3(0), Quat(1, 0, 0, 0));
  pooler.Spawn("Spark", Vec3(0), Quat(1, 0, 0, 0));
  EXPECT_EQ(pooler.pools[0].pooledObjects.size(), 2u);
}

TEST_F(ObjectPoolerTest, PlacementIsRelativeToTheStartingParentThenMovedUnderTheGivenParent) {
  Object& holder = app.scene().CreateObject("Holder");
  holder.transform().SetPosition(Vec3(100, 0, 0));
  Object& other = app.scene().CreateObject("Other");
  other.transform().SetPosition(Vec3(0, 50, 0));
  Pool pool = MakePool("Bullet", "Bullet", 1);
  pool.startingParent = &holder.transform();
  ObjectPooler& pooler = MakePooler({pool});

  Object* inHolder = pooler.Spawn("Bullet", Vec3(1, 2, 0), Quat(1, 0, 0, 0));
  EXPECT_EQ(inHolder->transform().parent(), &holder.transform());
  // The position is local to the starting parent: the holder at x = 100 plus 1 gives 101.
  EXPECT_EQ(inHolder->transform().position(), Vec3(101, 2, 0));
  inHolder->SetActive(false);

  // The only copy is free again and gets reused. It takes (1, 2, 0) as its local position and
  // keeps it on moving under the other parent at y = 50, which puts it at (1, 52, 0) in the world.
  Object* moved = pooler.Spawn("Bullet", Vec3(1, 2, 0), Quat(1, 0, 0, 0), &other.transform());
  EXPECT_EQ(moved->transform().parent(), &other.transform());
  EXPECT_EQ(moved->transform().localPosition(), Vec3(1, 2, 0)) << "local values are kept";
  EXPECT_EQ(moved->transform().position(), Vec3(1, 52, 0));

  // Exhausted: the new copy goes to the root at the world placement; neither parent applies.
  Object* grown = pooler.Spawn("Bullet", Vec3(5, 5, 0), Quat(1, 0, 0, 0), &other.transform());
  EXPECT_EQ(grown->transform().parent(), nullptr);
  EXPECT_EQ(grown->transform().position(), Vec3(5, 5, 0));
}

// Whether a copy is free depends on its own active flag. Switching off the parent hides the first
// copy but leaves that flag set, so the pool must grow to 2 and not hand out the same object
// twice.
TEST_F(ObjectPoolerTest, FreeMeansTheOwnFlagNotTheHierarchy) {
  Object& holder = app.scene().CreateObject("Holder");
  Pool pool = MakePool("Bullet", "Bullet", 1);
  pool.startingParent = &holder.transform();
  ObjectPooler& pooler = MakePooler({pool});
  Object* first = pooler.Spawn("Bullet", Vec3(0), Quat(1, 0, 0, 0));
  holder.SetActive(false);  // the instance is inactive in the hierarchy, yet in use
  Object* second = pooler.Spawn("Bullet", Vec3(0), Quat(1, 0, 0, 0));
  EXPECT_NE(first, second);
  EXPECT_EQ(pooler.pools[0].pooledObjects.size(), 2u);
}

}  // namespace
