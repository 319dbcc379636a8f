// Physics step and queries in an arena of 200 dynamic bodies on 10 platforms.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using Engine::Vec2;

constexpr int kPlatforms = 10;
constexpr int kBodiesPerPlatform = 20;
constexpr float kStep = 0.02f;

class Arena {
 public:
  Arena() {
    Engine::Scene& scene = app_.scene();
    for (int p = 0; p < kPlatforms; ++p) {
      const float y = static_cast<float>(p) * 6.0f;
      Engine::Object& platform = scene.CreateObject("platform");
      platform.transform().SetPosition({0.0f, y, 0.0f});
      platform.AddComponent<Engine::BoxCollider2D>().SetSize({60.0f, 1.0f});
      for (int i = 0; i < kBodiesPerPlatform; ++i) {
        Engine::Object& body = scene.CreateObject("body");
        body.SetTag("Player");
        body.transform().SetPosition({-28.0f + static_cast<float>(i) * 2.9f, y + 1.5f, 0.0f});
        if (i % 2 == 0) {
          body.AddComponent<Engine::BoxCollider2D>().SetSize({0.8f, 1.6f});
        } else {
          body.AddComponent<Engine::CircleCollider2D>().SetRadius(0.5f);
        }
        auto& rb = body.AddComponent<Engine::Rigidbody2D>();
        rb.SetFreezeRotation(true);
        bodies_.push_back(&rb);
      }
    }
    for (int i = 0; i < 100; ++i) Step();
    for (int i = 0; i < 64; ++i) {
      probes_.push_back({-29.0f + static_cast<float>(i % 16) * 3.7f, static_cast<float>(i % kPlatforms) * 6.0f + 3.0f});
    }
  }

  Engine::PhysicsWorld& world() { return app_.scene().physics(); }

  /// One fixed step with every body driven as the movement code drives combatants.
  void Step() {
    ++steps_;
    for (size_t i = 0; i < bodies_.size(); ++i) {
      const float dir = ((steps_ / 50 + static_cast<int>(i)) % 2 == 0) ? 1.0f : -1.0f;
      bodies_[i]->SetVelocity({dir * 3.0f, bodies_[i]->velocity().y});
    }
    world().Step(kStep);
  }

  Vec2 Probe(size_t i) const { return probes_[i % probes_.size()]; }

 private:
  Engine::Application app_;
  Engine::Application::Scope scope_{app_};
  std::vector<Engine::Rigidbody2D*> bodies_;
  std::vector<Vec2> probes_;
  int steps_ = 0;
};

Arena& TheArena() {
  static Arena arena;
  return arena;
}

void BM_PhysicsStep(benchmark::State& state) {
  Arena& arena = TheArena();
  for (auto _ : state) arena.Step();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kNanosecond);

void BM_Raycast(benchmark::State& state) {
  Arena& arena = TheArena();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(arena.world().Raycast(arena.Probe(i++), {0.0f, -1.0f}, 5.0f));
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kNanosecond);

void BM_RaycastAll(benchmark::State& state) {
  Arena& arena = TheArena();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(arena.world().RaycastAll(arena.Probe(i++), {1.0f, -0.2f}, 10.0f));
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kNanosecond);

void BM_CircleCast(benchmark::State& state) {
  Arena& arena = TheArena();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(arena.world().CircleCast(arena.Probe(i++), 0.1f, {1.0f, 0.0f}, 0.72f));
  }
}
BENCHMARK(BM_CircleCast)->Unit(benchmark::kNanosecond);

void BM_OverlapCircleAll(benchmark::State& state) {
  Arena& arena = TheArena();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(arena.world().OverlapCircleAll(arena.Probe(i++), 3.0f));
}
BENCHMARK(BM_OverlapCircleAll)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
