// The engine's own cost per frame: N objects whose components use no per-frame phase (a shape and a component
// with set-up only) against N whose component uses all three, ticked headless; the same scene drawn by the
// software renderer off-screen; and loading a scene of N objects built from a template that reads its rig and
// state machine from data. Reports the time per frame (or load) and the heap allocations per frame (expected 0
// once warmed up). Delayed calls that fall due every frame, bodies at rest in contact and in triggers, and
// objects waiting inactive in a pool are measured on their own.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/ui/UIText.h"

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

constexpr double kFrame = 1.0 / 60.0;

// Set-up only: the phases never visit it.
class Marker final : public Engine::Component {
 public:
  void Awake() override { ++awoken; }
  int awoken = 0;
};

// Uses every per-frame phase, with a little work in each.
class Spinner final : public Engine::Component {
 public:
  void FixedUpdate() override { velocity += 0.01f; }
  void Update() override { angle += velocity * static_cast<float>(app().time().deltaTime); }
  void LateUpdate() override { transform().SetPosition({angle, 0.0f, 0.0f}); }
  float velocity = 0.0f;
  float angle = 0.0f;
};

// Objects in rows: a shape each, a label on every eighth, and the component that uses phases or not.
void Populate(Engine::Scene& scene, int count, bool withPhases) {
  Engine::Object& camera = scene.CreateObject("Main Camera");
  camera.AddComponent<Engine::Camera>().orthographicSize = 10.0f;
  for (int i = 0; i < count; ++i) {
    Engine::Object& o = scene.CreateObject("Thing");
    o.transform().SetPosition({static_cast<float>(i % 32) * 0.6f - 9.0f, static_cast<float>(i / 32) * 0.6f - 5.0f, 0});
    auto& shape = o.AddComponent<Engine::ShapeRenderer>();
    shape.kind = i % 3 == 0 ? Engine::ShapeRenderer::Kind::Circle : Engine::ShapeRenderer::Kind::Rectangle;
    shape.size = {0.5f, 0.3f};
    shape.radius = 0.25f;
    shape.color = Engine::Color{static_cast<uint8_t>(40 + i % 200), 120, 200, 255};
    if (i % 8 == 0) o.AddComponent<Engine::TextRenderer>().text = "<color=yellow>" + std::to_string(i) + "</color>";
    if (withPhases) {
      o.AddComponent<Spinner>();
    } else {
      o.AddComponent<Marker>();
    }
  }
  scene.CreateObject("Score").AddComponent<Engine::UIText>().text = "Score <color=cyan>12</color>";
}

// Ticks until warmed up, then measures; allocations are counted over the measured frames only.
void RunFrames(benchmark::State& state, Engine::Application& app) {
  for (int i = 0; i < 10; ++i) app.Tick(kFrame);
  const long before = allocations.load();
  for (auto _ : state) app.Tick(kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
  state.counters["objects"] = static_cast<double>(app.scene().objects().size());
}

void BM_FrameWithoutPhases(benchmark::State& state) {
  Engine::Application app;
  Engine::Application::Scope scope(app);
  Populate(app.scene(), static_cast<int>(state.range(0)), false);
  RunFrames(state, app);
}

void BM_FrameWithPhases(benchmark::State& state) {
  Engine::Application app;
  Engine::Application::Scope scope(app);
  Populate(app.scene(), static_cast<int>(state.range(0)), true);
  RunFrames(state, app);
}

// A pool's worth of objects made and put away at once (as the match's pools do), beside 100 live ones: the
// frame should cost what the live ones cost, however many wait.
void BM_FrameWithPooledObjects(benchmark::State& state) {
  Engine::Application app;
  Engine::Application::Scope scope(app);
  Populate(app.scene(), 100, true);
  for (int i = 0; i < state.range(0); ++i) {
    Engine::Object& o = app.scene().CreateObject("Pooled");
    o.AddComponent<Spinner>();
    o.AddComponent<Engine::ShapeRenderer>();
    o.SetActive(false);
  }
  RunFrames(state, app);
}

// The same scene drawn by the software renderer on a small off-screen surface, so that rasterising the pixels
// does not hide the cost of walking and sorting the scene.
void BM_FrameRendered(benchmark::State& state) {
  Engine::SdlRendererOptions options;
  options.offscreen = true;
  options.width = 320;
  options.height = 180;
  auto renderer = Engine::SdlRenderer::Create(options);
  if (!renderer) {
    state.SkipWithError("no off-screen renderer");
    return;
  }
  Engine::ApplicationOptions appOptions;
  appOptions.renderer = std::move(renderer);
  Engine::Application app(std::move(appOptions));
  Engine::Application::Scope scope(app);
  Populate(app.scene(), static_cast<int>(state.range(0)), true);
  RunFrames(state, app);
}

// Schedules a delayed call by name every frame, each due three frames later: calls fall due every frame.
class Scheduler final : public Engine::Component {
 public:
  void Awake() override { RegisterMethod("ExplodeLater", &Scheduler::ExplodeLater); }
  void Update() override { Invoke("ExplodeLater", 0.05f); }
  void ExplodeLater() { ++ran; }
  int ran = 0;
};

void BM_FrameWithDelayedCalls(benchmark::State& state) {
  Engine::Application app;
  Engine::Application::Scope scope(app);
  for (int i = 0; i < state.range(0); ++i) app.scene().CreateObject("Timer").AddComponent<Scheduler>();
  RunFrames(state, app);
}

// Counts the trigger reports it gets.
class Zone final : public Engine::Component {
 public:
  void OnTriggerStay2D(Engine::Collider2D&) override { ++stays; }
  long stays = 0;
};

// Boxes at rest on a floor, a trigger zone over every fourth one: contacts and trigger stays every step.
void BM_FrameWithBodies(benchmark::State& state) {
  Engine::Application app;
  Engine::Application::Scope scope(app);
  Engine::Scene& scene = app.scene();
  const int count = static_cast<int>(state.range(0));
  Engine::Object& floor = scene.CreateObject("Floor");
  floor.transform().SetPosition({count * 0.4f, -0.5f, 0});
  floor.AddComponent<Engine::BoxCollider2D>().SetSize({count * 0.8f + 2.0f, 1.0f});
  for (int i = 0; i < count; ++i) {
    Engine::Object& box = scene.CreateObject("Box");
    box.transform().SetPosition({i * 0.8f, 0.25f, 0});
    box.AddComponent<Engine::Rigidbody2D>();
    box.AddComponent<Engine::BoxCollider2D>().SetSize({0.5f, 0.5f});
    if (i % 4 == 0) {
      Engine::Object& zone = scene.CreateObject("Zone");
      zone.transform().SetPosition({i * 0.8f, 0.25f, 0});
      auto& collider = zone.AddComponent<Engine::BoxCollider2D>();
      collider.SetSize({0.6f, 0.6f});
      collider.SetTrigger(true);
      zone.AddComponent<Zone>();
    }
  }
  for (int i = 0; i < 120; ++i) app.Tick(kFrame);  // the boxes settle
  RunFrames(state, app);
}

const char* const kSkins[] = {"Ranger", "Vex", "Bruno", "Kestrel", "Ash", "Nova"};

// A scene of combatant figures (state machine and rig read from data) and shapes, loaded again and again.
void BM_SceneLoad(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine::Application app;
  Engine::Application::Scope scope(app);
  app.templates().Register("Figure", [](Engine::Object& root) {
    auto& animator = root.AddComponent<Engine::Animator>();
    animator.controllerFile = std::string(ORVANE_DATA_DIR) + "/anim/combatant.animator.json";
    root.AddComponent<Engine::SkeletonAnimation>().skin = kSkins[root.scene().objects().size() % 6];
    root.AddComponent<Engine::SkeletonRenderer>();
  });
  app.scenes().Register("Arena", [count](Engine::Scene& scene) {
    Populate(scene, count, false);
    for (int i = 0; i < 8; ++i) scene.Instantiate("Figure", {i * 2.0f, 0, 0}, Engine::Quat(1, 0, 0, 0));
  });
  for (auto _ : state) {
    app.scenes().LoadScene("Arena");
    app.Tick(kFrame);  // the switch happens at the end of the frame
  }
  state.counters["objects"] = static_cast<double>(app.scene().objects().size());
}

}  // namespace

BENCHMARK(BM_FrameWithoutPhases)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPhases)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPooledObjects)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithBodies)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithDelayedCalls)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRendered)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneLoad)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // Off-screen drawing needs no display; a machine with one is left to its own driver.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
