#pragma once
// How the copies of a grenade follow the owner's flight (the grenade's own component streams nothing). The
// owner streams its body's position and velocity, the service time of the throw and how far its physics has
// flown since. A copy pushes nobody (a kinematic trigger) and shows where the owner's grenade is now: it replays
// the flight among the map's solid blocks from the owner's latest report (before the first, from the throw in
// the creation data) up to the present service time, but never past the end of the fuse, so it waits where the
// owner's grenade blew up until "Explode" comes. Each report's correction is blended in over `blendSeconds`, so
// the copy does not jump (but for the first report, which replaces the guess made at creation). A peer that
// takes control of the grenade (its owner left) flies it on with physics from where its copy was.
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "game/combat/BallisticFlight.h"
#include "game/session/StateStream.h"

namespace Engine {
class Collider2D;
class Rigidbody2D;
}  // namespace Engine

namespace Orvane {

class NetworkView;

class GrenadeFlightSync : public Engine::Component, public StateObserver {
 public:
  Engine::Rigidbody2D* rg = nullptr;
  Engine::Collider2D* collider = nullptr;
  /// Seconds after the throw at which the flight ends (the fuse).
  float stopAfter = 0.0f;
  /// Seconds over which a copy takes up a report's correction (to about two thirds).
  float blendSeconds = 0.1f;

  /// Service time of the throw: the owner's clock at set-up; on a copy from the owner's reports, estimated from
  /// the arrival and the round trip before the first.
  double launchTime() const { return launchTime_; }
  /// Whether this peer flies the grenade with physics (it controls it).
  bool flying() const { return !copy_; }
  /// Whether a copy has had the owner's report yet.
  bool reported() const { return reported_; }

  void Awake() override;
  void Update() override;
  void OnSerializeState(StateStream& stream) override;

 private:
  struct Report {
    BallisticFlight::State state;
    /// Service time the state belongs to.
    double at = 0.0;
  };

  NetworkView* view() const;
  double ServiceTime() const;
  /// How many physics steps after the latest report the owner's grenade shows at service time `time`.
  int StepsAt(double time) const;
  /// Where the copy shows the owner's grenade at service time `time`: the replay from the latest report (also
  /// given in `replayed`) and what is left of the last correction.
  Engine::Vec2 Displayed(double time, BallisticFlight::State& replayed) const;
  void Show();
  void BecomeCopy();
  void TakeControl();

  bool copy_ = false;
  bool reported_ = false;
  double launchTime_ = 0.0;
  /// The game's physics time at the throw (owner): how far the body has flown is measured from it.
  double launchPhysicsTime_ = 0.0;
  float gravityScale_ = 1.0f;
  BallisticFlight flight_;
  Report report_;
  /// The copy's displacement from the replay when the latest report came, and the step it came at.
  Engine::Vec2 offset_{0.0f};
  int reportSteps_ = 0;
  BallisticFlight::State shown_;
};

}  // namespace Orvane
