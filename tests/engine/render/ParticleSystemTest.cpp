#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

// The simulation of particles; how they look is RenderSdlRendererTest's.
namespace Engine {
namespace {

class Particles : public ::testing::Test {
 protected:
  ParticleSystem& System(bool active = true) {
    Object& object = app_.scene().CreateObject("Particles");
    // The active state is set before the component is added, so a test can pass false and fill in
    // the settings before the first activation.
    object.SetActive(active);
    auto& system = object.AddComponent<ParticleSystem>();
    // Both ends of the lifetime range become 1 second.
    system.settings.lifetime = Vec2(1.0f);
    return system;
  }
  void Run(float seconds) {
    // The small margin keeps rounding in t from adding a tick: one second is meant to be 50 ticks.
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.02f) app_.Tick(0.02);
  }

  static Vec2 Centre(const ParticleSystem& system) {
    Vec2 sum(0.0f);
    for (int i = 0; i < system.aliveCount(); ++i) sum += system.particlePosition(i);
    return system.aliveCount() > 0 ? sum / static_cast<float>(system.aliveCount()) : sum;
  }

  Application app_;
  Application::Scope scope_{app_};
};

TEST_F(Particles, ARateEmitsAboutThatManyPerSecondUpToTheCapacity) {
  ParticleSystem& system = System();
  system.settings.capacity = 100;
  system.settings.rate = 20.0f;
  // Ten seconds outlast the whole test, so no particle dies and the count shows emission alone.
  system.settings.lifetime = Vec2(10.0f);
  Run(1.0f);
  EXPECT_NEAR(system.aliveCount(), 20, 1);
  system.settings.capacity = 30;
  // Two more seconds at this rate would make about 60, so the capacity of 30 is what stops the
  // count.
  Run(2.0f);
  EXPECT_EQ(system.aliveCount(), 30);
  system.emitting = false;
  const int held = system.aliveCount();
  Run(0.5f);
  EXPECT_EQ(system.aliveCount(), held);
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem& system = System();
  system.settings.lifetime = Vec2(0.3f, 0.5f);
  system.Emit(10);
  EXPECT_EQ(system.aliveCount(), 10);
  // This is 13 ticks, or 0.26 seconds, still below the shortest lifetime of 0.3. The next run
  // brings it to 0.56, past the longest.
  Run(0.25f);
  EXPECT_EQ(system.aliveCount(), 10);
  Run(0.3f);
  EXPECT_EQ(system.aliveCount(), 0);
}

TEST_F(Particles, ABurstComesEachTimeTheObjectIsActivatedAfresh) {
  ParticleSystem& system = System(false);
  system.settings.burst = 6;
  system.settings.capacity = 8;
  EXPECT_EQ(system.aliveCount(), 0);
  system.object().SetActive(true);
  EXPECT_EQ(system.aliveCount(), 6);
  system.object().SetActive(false);
  system.object().SetActive(true);
  EXPECT_EQ(system.aliveCount(), 6);  // the old burst is cleared, not added to
  // Six are alive and the capacity is 8, so only two of these ten fit.
  system.Emit(10);
  EXPECT_EQ(system.aliveCount(), 8);
}

TEST_F(Particles, AnObjectPlacedJustAfterItsActivationBurstsWhereItWasPlaced) {
  ParticleSystem& system = System(false);
  system.settings.burst = 5;
  system.settings.speed = Vec2(0.0f);
  system.settings.lifetime = Vec2(1.0f);
  system.object().transform().SetPosition({-30.0f, 0.0f, 0.0f});
  system.object().SetActive(true);
  system.object().transform().SetPosition({4.0f, 2.0f, 0.0f});  // as a pool hands out an effect
  Run(0.02f);
  const Vec2 moved = Centre(system);
  EXPECT_NEAR(moved.x, 4.0f, 1e-3f);
  EXPECT_NEAR(moved.y, 2.0f, 1e-3f);
  system.object().transform().SetPosition({9.0f, 2.0f, 0.0f});
  Run(0.02f);
  EXPECT_NEAR(Centre(system).x, 4.0f, 1e-3f) << "after its first step the burst stays where it was emitted";
}

}  // namespace
}  // namespace Engine
