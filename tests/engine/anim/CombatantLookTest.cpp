#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/ShapeRenderer.h"

// The combatant's looks drawn off-screen: one figure per cell of a sheet, each posed in a state (or wearing a
// character's skin), then compared cell by cell. With ORVANE_LOOK_DIR set, the sheets are also saved as PNGs.
namespace Engine {
namespace {

const std::filesystem::path kData = std::filesystem::path(ORVANE_DATA_DIR) / "anim";
const char* const kCharacters[] = {"Ranger", "Vex", "Bruno", "Kestrel", "Ash", "Nova"};
constexpr float kCell = 2.4f;    // world units per cell
constexpr int kCellPixels = 160;
constexpr Color kNight{12, 14, 26, 255};

// The setter runs once, after the figure's first tick. The time then decides which state the
// picture catches, so jump (0.1 s) and thrust (0.6 s) can share the same setter.
struct Pose {
  const char* name;
  std::function<void(Animator&)> set;
  float seconds = 0.5f;  // how long it runs before the picture
};

class CombatantLook : public ::testing::Test {
 protected:
  // A sheet of `columns` x `rows` cells, each with a platform edge under the figure's feet.
  void Sheet(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    SdlRendererOptions options;
    options.width = columns * kCellPixels;
    options.height = rows * kCellPixels;
    options.offscreen = true;
    auto renderer = SdlRenderer::Create(options);
    ASSERT_NE(renderer, nullptr);
    renderer_ = renderer.get();
    ApplicationOptions appOptions;
    appOptions.renderer = std::move(renderer);
    app_ = std::make_unique<Application>(std::move(appOptions));
    scope_.emplace(*app_);
    Object& cameraObject = app_->scene().CreateObject("Main Camera");
    cameraObject.transform().SetPosition({columns * kCell * 0.5f, -rows * kCell * 0.5f, 0.0f});
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.orthographicSize = rows * kCell * 0.5f;
    camera.backgroundColor = kNight;
  }
  Vec3 CellCentre(int index) const {
    return {(static_cast<float>(index % columns_) + 0.5f) * kCell,
            -(static_cast<float>(index / columns_) + 0.5f) * kCell, 0.0f};
  }
  Animator& Figure(int index, const std::string& skin) {
    const Vec3 at = CellCentre(index) + Vec3(0.0f, 0.1f, 0.0f);
    auto& ground = app_->scene().CreateObject("Platform").AddComponent<ShapeRenderer>();
    ground.transform().SetPosition(at + Vec3(0.0f, -0.9f - 0.12f, 0.0f));
    ground.size = Vec2(1.8f, 0.24f);
    ground.color = Color{34, 40, 66, 255};
    Object& body = app_->scene().CreateObject(skin);
    body.transform().SetPosition(at);
    Scene::ConstructionScope building(app_->scene());
    auto& animator = body.AddComponent<Animator>();
    animator.controllerFile = kData / "combatant.animator.json";
    body.AddComponent<SkeletonAnimation>().skin = skin;
    body.AddComponent<SkeletonRenderer>().sortingOrder = 5;
    return animator;
  }
  void Run(float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 60.0f) app_->Tick(1.0 / 60.0);
  }
  // The pixels of one cell of the last frame.
  std::vector<Color> Cell(int index) const {
    std::vector<Color> out;
    const int x0 = (index % columns_) * kCellPixels;
    const int y0 = (rows_ - 1 - index / columns_) * kCellPixels;
    for (int y = 0; y < kCellPixels; ++y) {
      for (int x = 0; x < kCellPixels; ++x) out.push_back(renderer_->ReadPixel(x0 + x, y0 + y));
    }
    return out;
  }
  static int Differing(const std::vector<Color>& a, const std::vector<Color>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] == b[i] ? 0 : 1;
    return n;
  }
  int Figured(const std::vector<Color>& cell) const {
    int n = 0;
    for (const Color& c : cell) n += c == kNight ? 0 : 1;
    return n;
  }
  void Save(const std::string& name) {
    if (const char* dir = std::getenv("ORVANE_LOOK_DIR"); dir && *dir) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(renderer_->SavePng(std::filesystem::path(dir) / name));
    }
  }
  void TearDown() override {
    scope_.reset();
    app_.reset();
  }

  std::unique_ptr<Application> app_;
  std::optional<Application::Scope> scope_;
  SdlRenderer* renderer_ = nullptr;
  int columns_ = 1;
  int rows_ = 1;
};

TEST_F(CombatantLook, EveryStateDrawsDifferently) {
  // An entry's index is also its cell, and the checks below pick out fire as 11 and dead as 8, so
  // inserting an entry shifts them. The twenty entries fill the 5 x 4 sheet exactly; one more
  // needs a larger sheet.
  const std::vector<Pose> poses = {
      {"idle", [](Animator&) {}},
      {"run", [](Animator& a) { a.SetBool("Run", true); }, 0.2f},
      {"jump", [](Animator& a) { a.SetBool("Jump", true); }, 0.1f},
      {"thrust", [](Animator& a) { a.SetBool("Jump", true); }, 0.6f},
      {"fall", [](Animator& a) { a.SetBool("Falling", true); }},
      {"land", [](Animator& a) { a.SetTrigger("Land"); }, 0.05f},
      {"heal", [](Animator& a) { a.SetBool("health", true); }},
      {"dying", [](Animator& a) { a.SetBool("DieBack", true); }, 0.3f},
      {"dead", [](Animator& a) { a.SetBool("DieBack", true); }, 0.9f},
      {"aim up", [](Animator& a) { a.SetFloat("Aim", 55.0f); }},
      {"aim down", [](Animator& a) { a.SetFloat("Aim", -45.0f); }},
      {"fire", [](Animator& a) { a.SetTrigger("Fire"); }, 0.05f},
      {"melee", [](Animator& a) { a.SetTrigger("Melee"); }, 0.08f},
      {"throw", [](Animator& a) { a.SetTrigger("Throw"); }, 0.15f},
      {"emote 0", [](Animator& a) { a.SetInteger("EmoteId", 0); a.SetTrigger("Emote"); }},
      {"emote 1", [](Animator& a) { a.SetInteger("EmoteId", 1); a.SetTrigger("Emote"); }},
      {"emote 2", [](Animator& a) { a.SetInteger("EmoteId", 2); a.SetTrigger("Emote"); }},
      {"hurt", [](Animator& a) { a.SetTrigger("Hurt"); }, 0.05f},
      {"shimmer", [](Animator& a) { a.SetBool("Invulnerable", true); }, 0.3f},
      {"facing left", [](Animator& a) { a.transform().SetLocalScale({-1.0f, 1.0f, 1.0f}); }},
  };
  Sheet(5, 4);
  std::vector<Animator*> figures;
  for (size_t i = 0; i < poses.size(); ++i) figures.push_back(&Figure(static_cast<int>(i), "Ranger"));
  Run(1.0f / 60.0f);  // starts
  // Each pose runs for its own time: set it, then let the later poses' clocks start by holding the others still.
  float longest = 0.0f;
  for (const Pose& p : poses) longest = std::max(longest, p.seconds);
  for (size_t i = 0; i < poses.size(); ++i) poses[i].set(*figures[i]);
  for (float t = 0.0f; t < longest - 1e-4f; t += 1.0f / 60.0f) {
    // The speed has to be set before the tick it applies to. All clocks start together: melee,
    // with 0.08 s, gets five ticks (t from 0 to about 0.067) and then stays frozen until the
    // longest pose, 0.9 s, is done.
    for (size_t i = 0; i < poses.size(); ++i) figures[i]->speed = t < poses[i].seconds ? 1.0f : 0.0f;
    app_->Tick(1.0 / 60.0);
  }
  Save("combatant-states.png");
  std::vector<std::vector<Color>> cells;
  for (size_t i = 0; i < poses.size(); ++i) {
    cells.push_back(Cell(static_cast<int>(i)));
    EXPECT_GT(Figured(cells.back()), 300) << poses[i].name << " draws a figure";
  }
  EXPECT_EQ(figures[11]->currentStateName(1), "fire");
  EXPECT_EQ(figures[8]->currentStateName(0), "dead");
  for (size_t i = 0; i < cells.size(); ++i) {
    // Starting at i + 1 takes each pair once: 190 comparisons for 20 cells.
    for (size_t j = i + 1; j < cells.size(); ++j) {
      EXPECT_GT(Differing(cells[i], cells[j]), 40) << poses[i].name << " and " << poses[j].name << " look alike";
    }
  }
}

TEST_F(CombatantLook, EveryCharacterLooksDifferent) {
  Sheet(3, 2);
  for (int i = 0; i < 6; ++i) Figure(i, kCharacters[i]).SetFloat("Aim", 10.0f);
  Run(0.5f);
  Save("combatant-characters.png");
  std::vector<std::vector<Color>> cells;
  for (int i = 0; i < 6; ++i) cells.push_back(Cell(i));
  for (int i = 0; i < 6; ++i) {
    for (int j = i + 1; j < 6; ++j) {
      // Most of the figure differs, not a detail: colours, outline and accessory together.
      EXPECT_GT(Differing(cells[static_cast<size_t>(i)], cells[static_cast<size_t>(j)]),
                Figured(cells[static_cast<size_t>(i)]) / 2)
          << kCharacters[i] << " and " << kCharacters[j];
    }
  }
}

}  // namespace
}  // namespace Engine
