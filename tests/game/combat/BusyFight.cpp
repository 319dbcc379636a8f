/*
 * Keeps a match of one human and several bots in constant combat and reports the calls and objects
 * this produces. Start fills the match, hands out weapons and records the objects already there.
 * After that, each Step first sets what every combatant does and then runs one frame, whose
 * counter times the throws and turns. TakeCreated compares the scene with the last recorded set,
 * so Start has to come first.
 */
#include "game/combat/BusyFight.h"

#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/session/MatchProtocol.h"

namespace Orvane::Testing {

namespace {
constexpr int kHealthy = 1'000'000;
// In frames: a throw every 4 s and a turn every 1.5 s, each combatant a quarter of a second after the one before.
constexpr int kGrenadeEvery = 240;
constexpr int kTurnEvery = 90;
constexpr int kStagger = 15;
const char* const kBotNames[] = {"Rex", "Max", "Ivy", "Kai", "Zoe", "Lux", "Taj", "Oda",
                                 "Pim", "Rho", "Sol", "Uma", "Vex", "Wren", "Yul"};
}  // namespace

namespace {
// A million requests per second, so the busy traffic does not run into the server's rate limit.
Net::ServerConfig Unthrottled() {
  Net::ServerConfig server;
  server.requestsPerSecond = 1e6;
  server.requestBurst = 1e6;
  return server;
}
}  // namespace

// Names are distinct up to 16 combatants; the 17th would be Rex again, and combatants are looked
// up by name.
BusyFight::BusyFight(int combatants) : f_(1, {}, 0, Unthrottled()) {
  names_.push_back("Ann");
  for (int i = 1; i < combatants; ++i) names_.push_back(kBotNames[(i - 1) % std::size(kBotNames)]);
}

bool BusyFight::Start() {
  const std::vector<std::string> bots(names_.begin() + 1, names_.end());
  if (!f_.Start({names_.front()}, bots)) return false;
  const GameMap* map = gm().maps.at(static_cast<size_t>(gm().chosenMap));
  const int weapons = map ? static_cast<int>(map->spawnableWeapons.size()) : 0;
  // Weapons go round in turn: with 3 of them, the fourth combatant gets index 0 again. Without a
  // map or weapons nobody is given one, and the start still succeeds.
  for (size_t i = 0; i < names_.size() && weapons > 0; ++i) {
    f_.Call(0, names_[i], MatchProtocol::kGrabWeapon, Net::RpcTarget::AllViaServer,
            {static_cast<int32_t>(i % static_cast<size_t>(weapons)), int32_t{-1}});
  }
  f_.Step(10);
  // Taken after the ten frames, so objects that appeared during them do not count as created.
  known_ = Objects();
  return true;
}

void BusyFight::Drive(PlayerController& combatant, size_t index) {
  // A higher index is further along the cycle: at frame 225 index 1 stands at 240 and throws,
  // index 0 fifteen frames later.
  const int frame = frames_ + static_cast<int>(index) * kStagger;
  const Engine::Vec2 at = PositionOf(combatant);
  PlayerController* target = nullptr;
  float nearest = std::numeric_limits<float>::max();
  for (PlayerController* other : gm().playerControllers) {
    if (other == &combatant || other->isDead) continue;
    const float distance = glm::length(PositionOf(*other) - at);
    if (distance < nearest) {
      nearest = distance;
      target = other;
    }
  }
  // Topped up on every call, so the fight does not run out of health, grenades or ammunition.
  combatant.health = kHealthy;
  combatant.curGrenadeCount = 3;
  if (combatant.curWeapon && combatant.curWeapon->curAmmo < 1) combatant.curWeapon->curAmmo = combatant.curWeapon->ammo;

  const Engine::Vec2 aim = target ? PositionOf(*target) : at + Engine::Vec2(5.0f, 0.0f);
  const bool strike = target && combatant.meleeWeapon &&
                      std::abs(PositionOf(*target).x - at.x) < combatant.meleeWeapon->attackRange.x &&
                      std::abs(PositionOf(*target).y - at.y) < 1.0f;
  const bool grenade = frame % kGrenadeEvery == 0;
  // Right for 90 frames, left for the next 90.
  const float run = frame % (2 * kTurnEvery) < kTurnEvery ? 1.0f : -1.0f;
  // Bots are set directly; the human acts through the input of its controls.
  if (combatant.isBot()) {
    combatant.nMousePos = Engine::Vec3(aim, 0.0f);
    combatant.shooting = true;
    if (auto* brain = combatant.object().GetComponent<RunningBrain>()) brain->run = run;
    if (strike) combatant.OwnerMeleeAttack();
    if (grenade) combatant.OwnerThrowGrenade();
    return;
  }
  PlayerInput& input = f_.controls(0).input;
  input.aimPoint = aim;
  input.shootingplayer = true;
  input.horizontalRaw = run;
  input.meleePressed = strike;
  input.grenadePressed = grenade;
}

void BusyFight::Step() {
  Drive();
  Frame();
}

void BusyFight::Drive() {
  f_.On(0, [&] {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (PlayerController* combatant = gm().GetPlayerControllerOfPlayer(names_[i])) Drive(*combatant, i);
    }
  });
}

void BusyFight::Frame() {
  f_.Step();
  ++frames_;
}

int BusyFight::CallsReceived(const std::string& method) {
  int calls = 0;
  for (const std::string& name : names_) calls += f_.CallsOf(0, name, method);
  return calls;
}

std::set<const Engine::Object*> BusyFight::Objects() {
  std::set<const Engine::Object*> objects;
  for (const auto& object : peer().scene().objects()) objects.insert(object.get());
  return objects;
}

std::map<std::string, int> BusyFight::TakeCreated() {
  // Within one frame an address cannot be reused: the scene frees destroyed objects only at the frame's end.
  std::set<const Engine::Object*> now = Objects();
  std::map<std::string, int> created;
  for (const Engine::Object* object : now) {
    // Children are left out, so an object made with several parts counts once, under its root's
    // name.
    if (!known_.count(object) && !object->transform().parent()) ++created[object->name()];
  }
  known_ = std::move(now);
  return created;
}

}  // namespace Orvane::Testing
