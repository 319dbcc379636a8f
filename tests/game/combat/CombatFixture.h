#pragma once
// Peers in a running match on the loopback harness, for the combatant's tests: their combatants by name,
// scripted controls for each peer's own combatant, a damage table for weapon ids, and calls sent from a peer.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "game/combat/EmoteBubble.h"
#include "game/combat/PlayerControls.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "net/wire/Protocol.h"

namespace Orvane {
class GameManager;
class MeleeWeaponController;
class PlayerController;
class Projectile;
class Weapon;
}

namespace Orvane::Testing {

/// An emote bubble with a cool-down of `coolDown` seconds after each emote it shows.
class CountingBubble : public Engine::Component, public EmoteBubble {
 public:
  static constexpr float kCoolDown = 2.0f;
  PlayerController* owner = nullptr;
  std::vector<int> shown;
  float coolDown = 0.0f;
  void SetOwner(PlayerController& player) override { owner = &player; }
  float curCD() const override { return coolDown; }
  void Show(int emote) override {
    shown.push_back(emote);
    coolDown = kCoolDown;
  }
  void Update() override { coolDown -= app().time().deltaTime; }
};

/// Stands in for the bot brain, which it switches off: writes `run` into the bot's horizontal input while its peer
/// controls the bot, as the brain writes a bot's inputs.
class RunningBrain : public Engine::Component {
 public:
  float run = 0.0f;
  void Awake() override;
  void Update() override;
};

/// Counts the remote calls its object receives, by name, whatever their arguments.
class CallCounter : public Engine::Component {
 public:
  explicit CallCounter(std::vector<std::string> methods) : methods_(std::move(methods)) {}
  std::map<std::string, int> calls;
  void Awake() override;

 private:
  std::vector<std::string> methods_;
};

/// Controls that hold what the test says: `input` every frame; the pressed flags are cleared after a frame.
class ScriptedControls : public PlayerControls {
 public:
  PlayerInput input;
  PlayerInput Read() const override { return input; }
  /// Called once a frame has read the controls.
  void EndFrame();
};

/// Where a combatant is, in the plane.
Engine::Vec2 PositionOf(const PlayerController& combatant);

class CombatFixture {
 public:
  /// Damage per weapon template that the tests' weapon definitions give (the game's weapons otherwise).
  static const std::map<std::string, int>& WeaponDamages();
  static constexpr const char* kBubbleTemplate = "EmotePopup";

  /// Every peer's combatants carry a RunningBrain (instead of the brain) and a CallCounter of their calls, the
  /// emote bubble is a CountingBubble, and each jump pad gets a CallCounter of "Jumped". Weapons, melee and
  /// grenades are the game's.

  explicit CombatFixture(size_t humans, Net::LoopbackSettings settings = {}, int storedMap = 0,
                         Net::ServerConfig server = {});

  /// Starts the match with these humans (one per peer, in order) and bots, until every peer sees every
  /// combatant with movement released. Invulnerability is set to `invulnerability` seconds on every peer.
  bool Start(const std::vector<std::string>& humans, const std::vector<std::string>& bots = {},
             float invulnerability = 0.0f);

  GameApplication& peer(size_t index) { return match.peer(index); }
  GameManager& gm(size_t index) { return *match.gm(index); }
  /// Peer `index`'s copy of the combatant of the participant named `name`; null when it has none.
  PlayerController* Combatant(size_t index, const std::string& name);
  ScriptedControls& controls(size_t index) { return *controls_.at(index); }
  /// The weapon `name`'s combatant holds as peer `index` sees it; null without one.
  Weapon* WeaponOf(size_t index, const std::string& name);
  MeleeWeaponController* MeleeOf(size_t index, const std::string& name);
  CountingBubble* BubbleOf(size_t index, const std::string& name);
  RunningBrain* BrainOf(size_t index, const std::string& name);
  /// How many calls named `method` peer `index`'s copy of `name`'s combatant received.
  int CallsOf(size_t index, const std::string& name, const std::string& method);
  /// How many "Jumped" calls the pads of peer `index`'s shown map received.
  int JumpedOn(size_t index);
  /// How many times peer `index`'s device was asked to play the sound `name` (any variant of a group's name).
  int Played(size_t index, const std::string& name);
  /// An int property of the participant named `name` in peer `index`'s match list; -1 when it is not listed.
  int PropertyOf(size_t index, const std::string& name, const char* key);

  /// One frame for every peer; scripted pressed flags last one frame.
  void Step(int frames = 1);
  bool StepUntil(const std::function<bool()>& done, int maxFrames);
  /// Sends a remote call from peer `index` on the view of `name`'s combatant as that peer sees it.
  void Call(size_t index, const std::string& name, const std::string& method, Net::RpcTarget target,
            const std::vector<Engine::Value>& args);
  /// Puts peer `index`'s own copy of `name`'s combatant at `position` (a teleport of its body).
  void Place(size_t index, const std::string& name, Engine::Vec2 position);
  /// Launches a projectile of pool `pool` on peer `index` as a shot of `shooter` (its copy there) does: from
  /// `at`, turned `degrees` about z, facing right, with the weapon id `weaponId`.
  Projectile* Launch(size_t index, const std::string& shooter, const std::string& pool, Engine::Vec2 at,
                     float degrees, float speed, float acceleration = 0.0f, float lifetime = 0.0f, int weaponId = 1);
  /// The projectiles in flight on peer `index` (active and not finished).
  std::vector<Projectile*> Flying(size_t index);

  template <class F>
  decltype(auto) On(size_t index, F&& f) {
    return match.On(index, std::forward<F>(f));
  }

  MultiPeerHarness harness;
  MatchFixture match;

 private:
  std::vector<std::unique_ptr<ScriptedControls>> controls_;
  std::vector<std::string> names_;
};

}  // namespace Orvane::Testing
