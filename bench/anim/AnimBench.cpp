// Combatant animation per frame: N figures with the combatant's state machine and rig, driven as the combatant
// drives them (its booleans, playback speed and aim every frame), then posed and drawn. Reports the time per
// frame and the heap allocations per frame (expected 0 once warmed up).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* const kSkins[] = {"Ranger", "Vex", "Bruno", "Kestrel", "Ash", "Nova"};

// Counts what would be drawn: the cost of posing and projecting, not of rasterising.
class CountingPainter final : public Engine::Painter {
 public:
  int width() const override { return 1280; }
  int height() const override { return 720; }
  void FillConvex(std::span<const Engine::Vec2> points, Engine::Color) override { vertices += points.size(); }
  void FillMesh(std::span<const Engine::Vec2> points, std::span<const Engine::Color>, std::span<const int>) override {
    vertices += points.size();
  }
  void StrokePolyline(std::span<const Engine::Vec2> points, bool, float, Engine::Color) override {
    vertices += points.size();
  }
  void DrawImage(const Engine::ImageDraw&) override {}
  void DrawText(const Engine::TextDraw&) override {}
  Engine::Vec2 MeasureText(const std::vector<Engine::TextRun>&, float, bool) override { return {}; }
  size_t vertices = 0;
};

class Crowd {
 public:
  explicit Crowd(int count) {
    for (int i = 0; i < count; ++i) {
      Engine::Object& o = app_.scene().CreateObject("Body");
      o.transform().SetPosition({static_cast<float>(i % 8) * 2.0f - 8.0f, static_cast<float>(i / 8) * 2.5f, 0.0f});
      Engine::Scene::ConstructionScope building(app_.scene());
      auto& animator = o.AddComponent<Engine::Animator>();
      animator.controllerFile = std::string(ORVANE_DATA_DIR) + "/anim/combatant.animator.json";
      o.AddComponent<Engine::SkeletonAnimation>().skin = kSkins[i % 6];
      renderers_.push_back(&o.AddComponent<Engine::SkeletonRenderer>());
      animators_.push_back(&animator);
    }
    app_.Tick(1.0 / 60.0);  // starts: every Animator binds its skeleton
    for (int i = 0; i < 240; ++i) Frame();  // every state and track in use once
  }

  // One frame as the combatants drive it: running in turns, falling now and then, firing, aiming around.
  void Frame() {
    ++frame_;
    for (size_t i = 0; i < animators_.size(); ++i) {
      Engine::Animator& a = *animators_[i];
      const long phase = (frame_ + static_cast<long>(i) * 17) % 240;
      a.SetBool("Idle", false);
      a.SetBool("Run", phase < 120);
      a.SetBool("DieBack", false);
      a.SetBool("Falling", phase >= 180 && phase < 200);
      a.SetBool("Jump", phase >= 150 && phase < 180);
      a.SetFloat("Aim", 40.0f * std::sin(static_cast<float>(frame_) * 0.05f + static_cast<float>(i)));
      if (phase % 20 == 0) a.SetTrigger("Fire");
      a.speed = phase < 120 ? 0.8f : 1.0f;
      a.Step(1.0f / 60.0f);
    }
  }
  void Draw(CountingPainter& painter) const {
    const Engine::Projection projection(Engine::Vec2(0.0f), 10.0f, 1280, 720);
    for (const Engine::SkeletonRenderer* r : renderers_) r->Draw(painter, projection);
  }

 private:
  Engine::Application app_;
  Engine::Application::Scope scope_{app_};
  std::vector<Engine::Animator*> animators_;
  std::vector<Engine::SkeletonRenderer*> renderers_;
  long frame_ = 0;
};

void BM_AnimateCombatants(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  const long before = allocations.load();
  for (auto _ : state) crowd.Frame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AnimateCombatants)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_DrawCombatants(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  CountingPainter painter;
  crowd.Draw(painter);
  const long before = allocations.load();
  for (auto _ : state) crowd.Draw(painter);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
  state.counters["vertices/frame"] = benchmark::Counter(static_cast<double>(painter.vertices) /
                                                        static_cast<double>(state.iterations() + 1));
}
BENCHMARK(BM_DrawCombatants)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
