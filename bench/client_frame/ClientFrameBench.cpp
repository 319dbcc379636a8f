// One peer's match with 16 combatants fighting (the local player and 15 bots, all played by bot brains, on the
// simulated room service), measured per frame once the fight is on:
//  - simulate and build: the peer's whole frame (network, scripts, physics, animation) and the drawing of every
//    renderable into a painter that only counts, i.e. the CPU cost of a frame without rasterising it;
//  - render: the software renderer's full 1280 x 720 frame of the same scene.
// Prints p50, p99 and the worst of each, in milliseconds of this thread's CPU time (the frame runs on one
// thread), so a busy machine does not count other programs' time against it.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"
#include "engine/render/SdlRenderer.h"
#include "game/frontend/ClientSession.h"
#include "game/match/GameManager.h"
#include "game/session/SimulatedService.h"

namespace {

// This thread's CPU time, in milliseconds.
double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kCombatants = 16;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kMeasuredFrames = 1800;   // 30 s of fight
constexpr int kMaxSetUpFrames = 60 * 60;  // the menu, the room filling with bots, the countdown

// Counts what would be drawn: the cost of building the frame's geometry, not of rasterising it.
class CountingPainter final : public Engine::Painter {
 public:
  int width() const override { return kWidth; }
  int height() const override { return kHeight; }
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

// What the renderer draws of a scene, in its order, into `painter`.
void Build(const Engine::Scene& scene, Engine::Painter& painter, std::vector<const Engine::Renderable*>& world) {
  const Engine::Camera* camera = Engine::Camera::Main(scene);
  if (!camera) return;
  world.clear();
  for (const Engine::Renderable* r : scene.FindObjectsOfType<Engine::Renderable>()) {
    if (r->enabled() && !r->screenSpace()) world.push_back(r);
  }
  std::stable_sort(world.begin(), world.end(), [](const Engine::Renderable* a, const Engine::Renderable* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  const Engine::Projection projection = camera->ProjectionFor(kWidth, kHeight);
  for (const Engine::Renderable* r : world) r->Draw(painter, projection);
}

void Report(const char* what, std::vector<double> ms, double aim) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  std::printf("%-22s p50 %6.3f ms  p99 %6.3f ms  max %6.3f ms  (aim: p99 <= %.0f ms)\n", what, at(0.5), at(0.99),
              ms.back(), aim);
}

}  // namespace

int main() {
  Orvane::SimulatedService service(7);
  Orvane::ClientSessionOptions options;
  options.name = "Bench";
  options.net.transport = service.Link();
  options.net.clock = &service.Clock();
  options.where = "the simulated room service";
  options.app.seed = 7;
  options.app.renderer = std::make_unique<Engine::NullRenderer>(kWidth, kHeight);
  options.autoMatch = true;
  options.autoplay = true;
  options.map = 0;
  options.requiredPlayers = kCombatants;
  Orvane::ClientSession peer(std::move(options), [](const std::string&) {});
  peer.log().SetConsoleLevel(Base::LogLevel::Error);

  Engine::SdlRendererOptions offscreen;
  offscreen.width = kWidth;
  offscreen.height = kHeight;
  offscreen.offscreen = true;
  const auto software = Engine::SdlRenderer::Create(offscreen);
  if (!software) {
    std::fprintf(stderr, "bench_client_frame: no software renderer\n");
    return 1;
  }

  const auto fighting = [&] {
    const Orvane::GameManager* gm = peer.match().instance;
    return gm && gm->gameStarted && gm->playerControllers.size() >= static_cast<size_t>(kCombatants);
  };
  int setUp = 0;
  for (; setUp < kMaxSetUpFrames && !fighting(); ++setUp) {
    service.Advance(kFrame);
    peer.Tick(kFrame);
  }
  if (!fighting()) {
    std::fprintf(stderr, "bench_client_frame: no match of %d combatants after %d frames\n", kCombatants, setUp);
    return 1;
  }

  std::printf("bench_client_frame: the fight is on after %.1f s of menu, room and countdown\n", setUp * kFrame);
  std::fflush(stdout);
  CountingPainter painter;
  std::vector<const Engine::Renderable*> world;
  std::vector<double> simulate;
  std::vector<double> render;
  size_t combatants = 0;
  for (int frame = 0; frame < kMeasuredFrames; ++frame) {
    Engine::Application::Scope scope(peer);  // the renderables read the peer's time as they draw
    const double start = CpuMs();
    service.Advance(kFrame);
    peer.Tick(kFrame);
    Build(peer.scene(), painter, world);
    const double built = CpuMs();
    software->Render(peer.scene());
    const double drawn = CpuMs();
    simulate.push_back(built - start);
    render.push_back(drawn - built);
    if (const Orvane::GameManager* gm = peer.match().instance) combatants += gm->playerControllers.size();
  }
  std::printf("bench_client_frame: one peer, %d combatants fighting (on average %.1f alive), %d frames at 60 Hz, "
              "%dx%d, %zu vertices per frame built\n",
              kCombatants, static_cast<double>(combatants) / kMeasuredFrames, kMeasuredFrames, kWidth, kHeight,
              painter.vertices / kMeasuredFrames);
  Report("simulate and build", simulate, 2.0);
  Report("software render", render, 8.0);
  return 0;
}
