#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {

// Each system draws from its own sequence, so effects never take numbers from the game's seeded generator.
std::atomic<uint64_t> nextSeed{0x9e3779b97f4a7c15ull};

// Steps the state by a fixed odd amount and scrambles a copy of it, relying on unsigned 64-bit
// wraparound.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

void ParticleSystem::Awake() {
  // Taking a seed and moving the shared one on is a single atomic step, so two systems never read
  // the same value from it at once.
  random_ = nextSeed.fetch_add(0x632be59bd9b4e019ull);
  particles_.resize(static_cast<size_t>(std::max(0, settings.capacity)));
}

void ParticleSystem::OnEnable() {
  Clear();
  owed_ = 0.0f;
  if (settings.burst > 0) Emit(settings.burst);
  burstFrom_ = Vec2(transform().position());
  unplaced_ = alive_;
}

float ParticleSystem::Between(Vec2 range) {
  // The top 24 bits over 2^24 give a value in [0, 1) that a float holds exactly.
  const float unit = static_cast<float>(SplitMix(random_) >> 40) / static_cast<float>(1u << 24);
  return range.x + (range.y - range.x) * unit;
}

void ParticleSystem::Clear() { alive_ = 0; }

void ParticleSystem::Emit(int count) {
  if (particles_.size() != static_cast<size_t>(std::max(0, settings.capacity))) {
    particles_.resize(static_cast<size_t>(std::max(0, settings.capacity)));
    alive_ = std::min(alive_, static_cast<int>(particles_.size()));
  }
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale();
  const Vec3 origin = t.position();
  for (int n = 0; n < count && alive_ < static_cast<int>(particles_.size()); ++n) {
    const float degrees = settings.angle + Between({-settings.spread, settings.spread});
    const float radians = degrees * Mathf::Deg2Rad;
    // Direction and offset in the object's space, then through its rotation and (mirroring) scale.
    const Vec3 localDir(std::cos(radians) * (scale.x < 0.0f ? -1.0f : 1.0f), std::sin(radians), 0.0f);
    const Vec3 localOffset(Between({-settings.area.x, settings.area.x}) * scale.x,
                           Between({-settings.area.y, settings.area.y}) * scale.y, 0.0f);
    const Quat rotation = t.rotation();
    const Vec3 dir = rotation * localDir;
    const Vec3 at = origin + rotation * localOffset;
    Particle& p = particles_[static_cast<size_t>(alive_++)];
    p.position = Vec2(at);
    p.velocity = Vec2(dir) * Between(settings.speed);
    p.age = 0.0f;
    p.life = std::max(0.01f, Between(settings.lifetime));
    p.size = Between(settings.size);
    p.rotation = Between({0.0f, 360.0f});
    p.spinRate = Between({-settings.spin, settings.spin});
  }
}

void ParticleSystem::Simulate(float dt) {
  // Drag 2 at dt 0.1 keeps 0.8 of the speed; the floor makes a very long frame stop the particle
  // rather than reverse it.
  const float keep = std::max(0.0f, 1.0f - settings.drag * dt);
  for (int i = 0; i < alive_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.life) {
      p = particles_[static_cast<size_t>(--alive_)];  // the last alive one takes its slot
      // i stays put, because the particle moved into this slot has not been aged yet.
      continue;
    }
    p.velocity = (p.velocity + settings.gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spinRate * dt;
    ++i;
  }
}

void ParticleSystem::Update() {
  if (unplaced_ > 0) {
    // Whoever activated the object may have placed it only afterwards (a pool hands out an effect that way):
    // the burst, the first particles and none dead yet, starts where the object stands at its first step.
    const Vec2 moved = Vec2(transform().position()) - burstFrom_;
    for (int i = 0; i < std::min(unplaced_, alive_); ++i) particles_[static_cast<size_t>(i)].position += moved;
    unplaced_ = 0;
  }
  const float dt = app().time().deltaTime;
  Simulate(dt);
  if (!emitting || !(settings.rate > 0.0f)) return;
  owed_ += settings.rate * dt;
  const int whole = static_cast<int>(owed_);
  owed_ -= static_cast<float>(whole);
  Emit(whole);
}

void ParticleSystem::Draw(Painter& painter, const Projection& projection) const {
  if (alive_ == 0) return;
  mesh_.Begin(projection);
  for (int i = 0; i < alive_; ++i) {
    const Particle& p = particles_[static_cast<size_t>(i)];
    const float t = p.age / p.life;
    const Color c = Color::Lerp(settings.startColor, settings.endColor, t) * color;
    if (c.a == 0) continue;
    const float r = p.size * (1.0f + (settings.growth - 1.0f) * t);
    switch (settings.shape) {
      case ParticleShape::Disc:
        mesh_.AddDisc(p.position, r, c, settings.soft ? Color{c.r, c.g, c.b, 0} : c);
        break;
      case ParticleShape::Square: {
        const float a = p.rotation * Mathf::Deg2Rad;
        const Vec2 u = r * Vec2(std::cos(a), std::sin(a));
        const Vec2 v(-u.y, u.x);
        const Vec2 corners[4] = {p.position - u - v, p.position + u - v, p.position + u + v, p.position - u + v};
        mesh_.AddConvex(corners, c);
        break;
      }
      case ParticleShape::Streak: {
        const Vec2 tail = p.position - p.velocity * settings.streak;
        const Vec2 along = Mathf::Normalize(p.position - tail);
        const Vec2 side = Vec2(-along.y, along.x) * r;
        const Color faded{c.r, c.g, c.b, 0};
        mesh_.AddQuad({tail - side, p.position - side, p.position + side, tail + side}, {faded, c, c, faded});
        break;
      }
    }
  }
  mesh_.Draw(painter);
}

}  // namespace Engine
