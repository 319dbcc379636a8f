// The maps as a player sees them, drawn off-screen through the match's own camera framing: a sky, scenery that
// slides with parallax as the view moves, platforms with a lit edge, jump pads that flare, and a backdrop that
// moves by itself. With ORVANE_LOOK_DIR set, each map's frame is saved as a PNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/harness/OffscreenView.h"
#include "game/match/GameMap.h"
#include "game/match/JumpPadLook.h"
#include "game/match/MapData.h"
#include "game/match/SceneryLayer.h"
#include "game/session/DataPaths.h"

namespace Orvane {
namespace {

using Engine::Color;
using Engine::Vec2;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Ranges from 0 for black to 765 for white; alpha is left out. The thresholds in the tests below
// are on this scale.
int Brightness(Color c) { return c.r + c.g + c.b; }

// A map that does not load is reported as a non-fatal failure with the loader's message, and the
// caller goes on with an empty MapData.
MapData LoadMap(const std::string& name) {
  std::string error;
  auto map = MapData::Load(DataPaths::Root() / "maps" / (name + ".json"), error);
  EXPECT_TRUE(map) << error;
  return map.value_or(MapData{});
}

class MapLook : public ::testing::Test {
 protected:
  void View(Vec2 center, float halfHeight, int frames = 1) { view_.View(center, halfHeight, frames); }
  Color At(Vec2 world) const { return view_.At(world); }
  std::vector<Color> Frame() const { return view_.Frame(); }
  void SaveIfAsked(const std::string& name) const { EXPECT_TRUE(view_.SaveIfAsked(name)); }
  GameMap& Build(const MapData& data) {
    Engine::Application::Scope scope(app());
    return GameMap::Build(app().scene(), data);
  }
  Engine::Application& app() { return view_.app(); }

  Testing::OffscreenView view_{kWidth, kHeight, Color{0, 0, 0, 255}};
};

TEST_F(MapLook, EveryMapHasItsOwnSkySceneryAndBlocks) {
  std::vector<std::vector<Color>> frames;
  for (const char* name : {"canyon", "foundry", "skyline"}) {
    SCOPED_TRACE(name);
    const MapData data = LoadMap(name);
    EXPECT_GE(data.art.layers.size(), 3u) << "scenery at several depths";
    EXPECT_FALSE(data.art.ambient.empty()) << "something moves through it";
    GameMap& map = Build(data);
    View(data.boundOffset, data.bounds.y + 1.0f, 2);
    SaveIfAsked(std::string("map-") + name + ".png");
    frames.push_back(Frame());
    // The sky is no flat fill: high up and low down differ.
    const Vec2 c = data.boundOffset;
    EXPECT_NE(At(c + Vec2(0.0f, data.bounds.y * 0.95f)), At(c + Vec2(0.0f, -data.bounds.y * 0.2f)));
    // Every platform shows a lit edge along its top, brighter than its face and than the air above it.
    for (const MapData::Block& block : data.platforms) {
      const float top = block.center.y + block.size.y * 0.5f;
      const Vec2 edge(block.center.x + block.size.x * 0.3f, top - 0.02f);
      EXPECT_GT(Brightness(At(edge)), Brightness(At(edge - Vec2(0.0f, block.size.y * 0.5f)))) << block.center.x;
      EXPECT_GT(Brightness(At(edge)), Brightness(At(edge + Vec2(0.0f, 0.6f)))) << block.center.x;
    }
    Engine::Application::Scope scope(app());
    map.object().SetActive(false);
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    for (size_t j = i + 1; j < frames.size(); ++j) {
      int differing = 0;
      for (size_t k = 0; k < frames[i].size(); ++k) differing += frames[i][k] != frames[j][k] ? 1 : 0;
      EXPECT_GT(differing, kWidth * kHeight / 2) << "maps " << i << " and " << j << " look alike";
    }
  }
}

TEST_F(MapLook, SceneryFartherAwaySlidesLessAsTheViewMoves) {
  // One bright column per depth; the view moves 4 units right and each column moves left on screen by
  // (1 - depth) of that.
  struct Case {
    float depth;
  };
  for (const Case c : {Case{0.0f}, Case{0.5f}, Case{0.9f}}) {
    SCOPED_TRACE(c.depth);
    Engine::Object* object = nullptr;
    {
      Engine::Application::Scope scope(app());
      object = &app().scene().CreateObject("Layer");
      auto& layer = object->AddComponent<SceneryLayer>();
      layer.depth = c.depth;
      layer.AddRect({-0.25f, -5.0f}, {0.25f, 5.0f}, {255, 255, 255, 255});
    }
    const auto columnAt = [&](Vec2 view) {
      View(view, 5.0f);
      for (float x = -8.0f; x <= 8.0f; x += 0.05f) {
        if (Brightness(At({x, 0.0f})) > 600) return x + 0.25f;
      }
      return 1e9f;
    };
    const float before = columnAt({0.0f, 0.0f});
    const float after = columnAt({4.0f, 0.0f});
    EXPECT_NEAR(before, 0.0f, 0.1f);
    EXPECT_NEAR(after - before, 4.0f * c.depth, 0.15f) << "in world terms the layer follows the view by depth";
    Engine::Application::Scope scope(app());
    app().scene().Destroy(*object);
  }
}

TEST_F(MapLook, TheBackdropMovesByItselfWhileTheBlocksStayStill) {
  const MapData data = LoadMap("skyline");
  Build(data);
  View(data.boundOffset, data.bounds.y + 1.0f, 2);
  const std::vector<Color> first = Frame();
  // The view is the same as before, so whatever changes in these 1.5 s comes from the scene's own
  // animation and not from the camera.
  View(data.boundOffset, data.bounds.y + 1.0f, 90);
  const std::vector<Color> later = Frame();
  int changed = 0;
  for (size_t k = 0; k < first.size(); ++k) changed += first[k] != later[k] ? 1 : 0;
  EXPECT_GT(changed, 500) << "stars twinkle, clouds drift, rain falls";
  const MapData::Block& floor = data.platforms.front();
  // A point at the platform's middle height and a tenth of its width in from the left end, well
  // away from the lit top edge.
  const Vec2 face = floor.center - Vec2(floor.size.x * 0.4f, 0.0f);
  View(data.boundOffset, data.bounds.y + 1.0f, 1);
  const Color faceNow = At(face);
  View(data.boundOffset, data.bounds.y + 1.0f, 30);
  // Compared for an exact match after another half second, as the backdrop's movement must not
  // show through the platform at all.
  EXPECT_EQ(At(face), faceNow) << "a platform's face stays put";
}

TEST_F(MapLook, AJumpPadFlaresWhenItLaunchesSomeone) {
  MapData data = LoadMap("canyon");
  ASSERT_FALSE(data.jumpPads.empty());
  GameMap& map = Build(data);
  const MapData::JumpPad& pad = data.jumpPads.front();
  View(pad.center + Vec2(0.0f, 0.5f), 2.0f, 2);
  const Vec2 beside = pad.center + Vec2(pad.size.x * 0.5f + 0.5f, 0.1f);
  const int calm = Brightness(At(beside));
  Engine::Application::Scope scope(app());
  JumpPadLook* look = map.transform().Find("JumpPad0")->object().GetComponent<JumpPadLook>();
  ASSERT_NE(look, nullptr);
  look->Jumped();
  View(pad.center + Vec2(0.0f, 0.5f), 2.0f, 1);
  EXPECT_GT(Brightness(At(beside)), calm + 20);
  View(pad.center + Vec2(0.0f, 0.5f), 2.0f, 40);
  EXPECT_LT(Brightness(At(beside)), calm + 20) << "and calms down again";
}

TEST(MapArtData, FaultsInTheArtNameTheirField) {
  struct Case {
    const char* art;
    const char* named;
  };
  // Each row breaks one field, by type, by range or by an unknown word. For entries of a list the
  // error has to give the index as well, as in "layers 0".
  const Case cases[] = {
      {R"("art": 3)", "\"art\""},
      {R"("art": {"sky": {"top": "not a colour"}})", "sky"},
      {R"("art": {"sky": {"height": 0}})", "height"},
      {R"("art": {"stars": {"count": 100000}})", "stars"},
      {R"("art": {"layers": [{"kind": "volcano"}]})", "kind"},
      {R"("art": {"layers": [{"depth": 2}]})", "layers 0"},
      {R"("art": {"layers": [{"width": [0, 1]}]})", "layers 0"},
      {R"("art": {"lights": [{"radius": -1}]})", "lights 0"},
      {R"("art": {"platforms": {"detail": "zigzag"}})", "detail"},
      {R"("art": {"walls": {"edge": 7}})", "walls"},
      {R"("art": {"ambient": [{"particles": {"capacity": "many"}}]})", "ambient 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.art);
    // The rest of the map is the minimum that parses, which the end of the test confirms, so the
    // refusal can only come from the art.
    const std::string json =
        std::string(R"({"bounds": [10, 5], "playerSpawnPoints": [[0, 0]], )") + c.art + "}";
    std::string error;
    EXPECT_FALSE(MapData::Parse(json, error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  std::string error;
  const auto plain = MapData::Parse(R"({"bounds": [10, 5], "playerSpawnPoints": [[0, 0]]})", error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(plain->art.layers.empty()) << "a map without art gets the plain defaults";
}

}  // namespace
}  // namespace Orvane
