// Every effect is built the one way, whichever file defines it: a fight effect of data/weapons.json with the life
// its four fields give and its own sound, a look of data/effects.json with its life; and a name both files define
// is refused, naming the effect and both files, leaving out the later file's effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/GlowRenderer.h"
#include "game/combat/WeaponCatalog.h"
#include "game/fx/EffectCatalog.h"
#include "game/fx/EffectLife.h"

namespace Orvane {
namespace {

using End = EffectLifeSettings::End;

const std::filesystem::path kFightFile = "data/weapons.json";
const std::filesystem::path kLooksFile = "data/effects.json";

std::vector<LookNode> FightEffects(const std::string& effects) {
  std::string error;
  auto catalog = WeaponCatalog::Parse(R"({"effects": )" + effects + "}", error);
  EXPECT_TRUE(catalog) << error;
  return catalog ? catalog->effects : std::vector<LookNode>{};
}

std::vector<LookNode> Looks(const std::string& effects) {
  std::string error;
  auto looks = EffectCatalog::Parse(R"({"effects": )" + effects + "}", error);
  EXPECT_TRUE(looks) << error;
  return looks ? std::move(*looks) : std::vector<LookNode>{};
}

class Effects : public ::testing::Test {
 protected:
  Effects() : scope(app) {}

  Engine::Object* Make(const std::string& name) {
    return app.scene().Instantiate(name, Engine::Vec3(0.0f), Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  }

  Engine::Application app;
  Engine::Application::Scope scope;
};

TEST_F(Effects, AnEffectOfEitherFileIsBuiltWithItsLifeAndTheFightsWithTheirSound) {
  EffectCatalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.Add(FightEffects(R"([{"name": "Spark", "lifetime": 0.4, "grow": 3, "fade": false,
      "destroyWhenDone": true, "sound": "impact", "graphic": [{"name": "Dot", "glow": {"color": "#FFFFFFC8"}}]}])"),
                          kFightFile, error))
      << error;
  ASSERT_TRUE(catalog.Add(Looks(R"([{"name": "Puff", "life": {"duration": 0.8, "scaleFrom": 0.5, "fadeFrom": 0.25,
      "hold": true}, "children": [{"name": "Cloud", "glow": {"color": "#808080A0"}}]}])"),
                          kLooksFile, error))
      << error;
  catalog.Register(app.templates());
  const struct {
    const char* name;
    EffectLifeSettings life;
    const char* sound;
    const char* child;
  } cases[] = {
      // A fight effect grows steadily from its set size.
      {"Spark",
       {.duration = 0.4f, .scaleFrom = 1.0f, .scaleTo = 3.0f, .easeOut = false, .fade = false, .end = End::Destroy},
       "impact",
       "Dot"},
      // A look's life eases out and fades unless it says otherwise.
      {"Puff",
       {.duration = 0.8f, .scaleFrom = 0.5f, .scaleTo = 1.0f, .easeOut = true, .fade = true, .fadeFrom = 0.25f,
        .end = End::Hold},
       "",
       "Cloud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Object* effect = Make(c.name);
    ASSERT_NE(effect, nullptr);
    const auto* life = effect->GetComponent<EffectLife>();
    ASSERT_NE(life, nullptr);
    EXPECT_FLOAT_EQ(life->duration, c.life.duration);
    EXPECT_FLOAT_EQ(life->scaleFrom, c.life.scaleFrom);
    EXPECT_FLOAT_EQ(life->scaleTo, c.life.scaleTo);
    EXPECT_EQ(life->easeOut, c.life.easeOut);
    EXPECT_EQ(life->fade, c.life.fade);
    EXPECT_FLOAT_EQ(life->fadeFrom, c.life.fadeFrom);
    EXPECT_EQ(life->end, c.life.end);
    EXPECT_EQ(life->sound(), c.sound);
    const auto* player = effect->GetComponent<Engine::AudioSource>();
    EXPECT_EQ(player != nullptr, *c.sound != '\0') << "a player only for a sound of its own";
    ASSERT_EQ(effect->transform().childCount(), 1);
    const Engine::Object& child = effect->transform().GetChild(0)->object();
    EXPECT_EQ(child.name(), c.child);
    EXPECT_NE(child.GetComponent<Engine::GlowRenderer>(), nullptr);
  }
}

TEST_F(Effects, ANameBothFilesDefineIsRefusedNamingBothAndTheLaterFileIsLeftOut) {
  EffectCatalog catalog;
  std::string error;
  ASSERT_TRUE(catalog.Add(FightEffects(R"([{"name": "Flash", "sound": "shot"}])"), kFightFile, error)) << error;
  EXPECT_FALSE(catalog.Add(Looks(R"([{"name": "Glow"}, {"name": "Flash", "life": {"duration": 2}}])"), kLooksFile,
                           error));
  EXPECT_NE(error.find("\"Flash\""), std::string::npos) << error;
  EXPECT_NE(error.find(kFightFile.string()), std::string::npos) << error;
  EXPECT_NE(error.find(kLooksFile.string()), std::string::npos) << error;
  catalog.Register(app.templates());
  EXPECT_FALSE(app.templates().Has("Glow")) << "none of the refused file's effects";
  Engine::Object* flash = Make("Flash");
  ASSERT_NE(flash, nullptr);
  ASSERT_NE(flash->GetComponent<EffectLife>(), nullptr);
  EXPECT_EQ(flash->GetComponent<EffectLife>()->sound(), "shot") << "the first file's effect stays";
}

}  // namespace
}  // namespace Orvane
