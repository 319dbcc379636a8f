// One life for every short effect, whichever file writes it: a fight effect grows steadily keeping the facing
// its user gave it, fades and sounds its own sound; a look's life eases its growth from its set size and fades
// from a share of its life on; at the end a pooled effect goes back to its pool and a copy is destroyed; and the
// held parts of a blast that does not fade as a whole stay faded out until the blast shows again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/GlowRenderer.h"
#include "game/combat/WeaponCatalog.h"
#include "game/fx/EffectCatalog.h"
#include "game/fx/EffectLife.h"
#include "game/fx/LookNode.h"
#include "game/session/JsonData.h"
#include "game/session/ObjectPooler.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

using Engine::Object;

constexpr double kFrame = 1.0 / 60.0;
const Engine::Quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

class EffectLives : public ::testing::Test {
 protected:
  EffectLives() : scope(app) {}

  // Registers the fight effects `effects`, as data/weapons.json writes them, as templates.
  void Register(const std::string& effects) {
    std::string error;
    auto catalog = WeaponCatalog::Parse(R"({"effects": )" + effects + "}", error);
    ASSERT_TRUE(catalog) << error;
    EffectCatalog all;
    ASSERT_TRUE(all.Add(catalog->effects, WeaponCatalog::DefaultFile(), error)) << error;
    all.Register(app.templates());
  }
  // Builds a look, as data/effects.json and every "graphic" write them.
  Object& Build(const std::string& look) {
    std::string error;
    const auto parsed = JsonData::ParseObject(look, error);
    LookNode node;
    EXPECT_TRUE(parsed && LookNode::Read(*parsed, node, error, "look")) << error;
    return node.Build(app.scene(), nullptr);
  }
  Object& Make(const std::string& name) {
    Object* made = app.scene().Instantiate(name, Engine::Vec3(0.0f), kNoRotation);
    EXPECT_NE(made, nullptr) << name;
    return *made;
  }
  ObjectPooler& Pools(const std::string& name) {
    Object& holder = app.scene().CreateObject("Pooler");
    holder.SetActive(false);  // so that the pool is set before set-up
    auto& pooler = holder.AddComponent<ObjectPooler>();
    Pool pool;
    pool.poolName = name;
    pool.objectTemplate = name;
    pool.startingQuantity = 1;
    pooler.pools.push_back(pool);
    holder.SetActive(true);
    return pooler;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) app.Tick(kFrame);
  }
  static uint8_t Alpha(const Object& root, int child = 0) {
    return root.transform().GetChild(child)->object().GetComponent<Engine::GlowRenderer>()->color.a;
  }

  Engine::Application app;
  Engine::Application::Scope scope;
};

TEST_F(EffectLives, EachFileGrowsAndFadesItsEffectAsItAlwaysHas) {
  Register(R"([{"name": "Spark", "lifetime": 0.4, "grow": 3,
                "graphic": [{"name": "Dot", "glow": {"radius": 0.5, "color": "#FFFFFFC8"}}]}])");
  const auto puff = [&]() -> Object& {
    return Build(R"({"name": "Puff", "scale": [2, 2],
                     "life": {"duration": 0.4, "scaleFrom": 0.5, "scaleTo": 1.5, "fadeFrom": 0.5},
                     "children": [{"name": "Dot", "glow": {"radius": 0.5, "color": "#FFFFFFC8"}}]})");
  };
  const struct {
    const char* name;
    std::function<Object&()> make;
    float facing;
    // Horizontal and vertical scale a quarter and three quarters through its life, and the alpha there.
    float earlyX, earlyY, lateX, lateY;
    int earlyAlpha, lateAlpha;
  } cases[] = {
      // Steady from 1 to 3, mirrored as its user faced it; fading from the start.
      {"fight effect", [&]() -> Object& { return Make("Spark"); }, -1.0f, -1.5f, 1.5f, -2.5f, 2.5f, 150, 50},
      // Eased (fast at first) from 0.5 to 1.5 times its set size 2; fading after half its life.
      {"look", puff, 1.0f, 2.0f * 0.9375f, 2.0f * 0.9375f, 2.0f * 1.4375f, 2.0f * 1.4375f, 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object& effect = c.make();
    const Engine::Vec3 made = effect.transform().localScale();
    effect.transform().SetLocalScale({c.facing * made.x, made.y, made.z});
    Frames(6);
    EXPECT_NEAR(effect.transform().localScale().x, c.earlyX, 0.01f);
    EXPECT_NEAR(effect.transform().localScale().y, c.earlyY, 0.01f);
    EXPECT_NEAR(Alpha(effect), c.earlyAlpha, 1);
    Frames(12);
    EXPECT_NEAR(effect.transform().localScale().x, c.lateX, 0.01f);
    EXPECT_NEAR(effect.transform().localScale().y, c.lateY, 0.01f);
    EXPECT_NEAR(Alpha(effect), c.lateAlpha, 1);
  }
}

TEST_F(EffectLives, APooledEffectGoesBackToItsPoolAndACopyIsDestroyed) {
  Register(R"([{"name": "Hit", "lifetime": 0.2, "graphic": [{"name": "Dot", "glow": {"color": "#FFFFFFC8"}}]},
               {"name": "Boom", "lifetime": 0.2, "destroyWhenDone": true}])");
  ObjectPooler& pooler = Pools("Hit");
  Object* hit = pooler.Spawn("Hit", Engine::Vec3(0.0f), kNoRotation);
  ASSERT_NE(hit, nullptr);
  const std::weak_ptr<Object> boom = Make("Boom").weak_from_this();
  Frames(6);
  EXPECT_TRUE(hit->activeSelf()) << "still living";
  EXPECT_FALSE(boom.expired());
  Frames(10);
  EXPECT_FALSE(hit->activeSelf()) << "deactivated, so back in its pool";
  EXPECT_TRUE(boom.expired()) << "the copy is gone";
  EXPECT_EQ(pooler.Spawn("Hit", Engine::Vec3(0.0f), kNoRotation), hit) << "the pool gives it out again";
  EXPECT_EQ(Alpha(*hit), 0xC8) << "shown afresh";
}

TEST_F(EffectLives, ABlastSoundsItsOwnSoundAndItsHeldPartsShowAgainWithIt) {
  app.prefs().SetInt(StoredKeys::kSound, 1);
  Register(R"([{"name": "Blast", "lifetime": 0.5, "fade": false, "sound": "explosion", "graphic": [
                 {"name": "Flash", "glow": {"color": "#FFFFFFC0"}, "life": {"duration": 0.1, "hold": true}},
                 {"name": "Smoke", "glow": {"color": "#808080A0"}}]}])");
  Object& blast = Make("Blast");
  auto* life = blast.GetComponent<EffectLife>();
  ASSERT_NE(life, nullptr);
  EXPECT_EQ(life->sound(), "explosion");
  const int played = app.audio().playedCount();
  life->PlaySound();
  EXPECT_EQ(app.audio().playedCount(), played + 1);
  EXPECT_EQ(dynamic_cast<const Engine::NullAudio&>(app.audio()).lastPlayed(), "explosion");

  Frames(12);
  EXPECT_TRUE(blast.transform().GetChild(0)->object().activeSelf()) << "the flash is held past its life";
  EXPECT_EQ(Alpha(blast, 0), 0) << "faded out";
  EXPECT_EQ(Alpha(blast, 1), 0xA0) << "the blast itself does not fade its smoke";
  Frames(20);
  EXPECT_FALSE(blast.activeSelf()) << "the blast's life is over";
  blast.SetActive(true);
  EXPECT_EQ(Alpha(blast, 0), 0xC0) << "the flash shows again with the blast";
}

}  // namespace
}  // namespace Orvane
