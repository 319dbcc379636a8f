#pragma once
// Small particles in world space: dust, smoke, sparks, flames. A fixed number of slots (`capacity`) is kept, so
// emitting never allocates and an emitter that asks for more than it has room for skips the rest. Particles
// are emitted at a rate while `emitting`, in a burst each time the object becomes active (`burst`), or by
// Emit() (a burst moves with the object until its first step, so an effect placed just after its activation
// bursts where it was placed); they fly in the object's space (direction and area follow its rotation and a
// mirrored scale) and stay where they are when the object moves. Drawn as one mesh: discs that fade to nothing
// at the rim when `soft`.
#include <cstdint>
#include <vector>

#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderable.h"

namespace Engine {

enum class ParticleShape {
  Disc,    ///< round; soft discs look like puffs of smoke or light
  Square,  ///< turns with its spin
  Streak,  ///< a line along its velocity: sparks, rain
};

struct ParticleSettings {
  int capacity = 32;
  /// Particles per second while emitting (and the object active).
  float rate = 0.0f;
  /// Particles emitted each time the object becomes active (an effect taken from a pool starts afresh).
  int burst = 0;
  /// Seconds a particle lives, drawn from [min, max] (the larger first is fine).
  Vec2 lifetime{0.5f, 0.5f};
  /// Initial speed, world units per second, drawn from [min, max].
  Vec2 speed{1.0f, 1.0f};
  /// Direction of flight in degrees in the object's space (90 is up), and the half-width of the cone around it.
  float angle = 90.0f;
  float spread = 180.0f;
  /// Where particles start: a box of these half extents around the object (in its space).
  Vec2 area{0.0f};
  /// Size (disc radius, square half side, streak width) at birth, drawn from [min, max], times `growth` at death.
  Vec2 size{0.1f, 0.1f};
  float growth = 1.0f;
  /// Colour at birth and at death; the renderer's `color` tints both.
  Color startColor = Color::White();
  Color endColor{255, 255, 255, 0};
  /// World units per second squared, and the share of speed lost per second.
  Vec2 gravity{0.0f};
  float drag = 0.0f;
  /// Degrees per second, drawn from [-spin, spin] (squares only).
  float spin = 0.0f;
  /// Streaks are this many seconds of their velocity long.
  float streak = 0.05f;
  ParticleShape shape = ParticleShape::Disc;
  /// Discs fade from their colour at the centre to transparent at the rim.
  bool soft = true;
};

class ParticleSystem : public Renderable {
 public:
  ParticleSettings settings;
  bool emitting = true;

  /// Emits `count` particles now (as many as there is room for).
  void Emit(int count);
  /// Removes every particle.
  void Clear();
  int aliveCount() const { return alive_; }
  /// Where alive particle `index` (0 .. aliveCount() - 1) is, in world space.
  Vec2 particlePosition(int index) const { return particles_.at(static_cast<size_t>(index)).position; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age;
    float life;
    float size;
    float rotation;
    float spinRate;
  };

  float Between(Vec2 range);
  void Simulate(float dt);

  std::vector<Particle> particles_;  ///< alive ones first, `alive_` of them
  int alive_ = 0;
  float owed_ = 0.0f;  ///< emission owed by the rate, in particles
  Vec2 burstFrom_{0.0f};  ///< where the object stood when its burst was emitted
  int unplaced_ = 0;      ///< particles of the burst not yet moved to where the object was placed
  uint64_t random_ = 0;
  mutable MeshBuilder mesh_;
};

}  // namespace Engine
