#include "game/combat/CombatFixture.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/bots/AIController.h"
#include "game/combat/JumpPad.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/combat/Weapon.h"
#include "game/combat/WeaponCatalog.h"
#include "game/match/GameManager.h"
#include "game/session/GameAudio.h"
#include "game/session/NetworkView.h"
#include "game/session/ObjectPooler.h"
#include "game/session/StoredKeys.h"

namespace Orvane::Testing {

namespace {
// At the harness step of 1/60 s, 900 frames give a match 15 seconds to get going.
constexpr int kFrames = 900;
}

Engine::Vec2 PositionOf(const PlayerController& combatant) {
  const Engine::Vec3 p = combatant.transform().position();
  return {p.x, p.y};
}

// Set up after the combatant, which enabled the brain on a bot: takes its place there.
void RunningBrain::Awake() {
  if (auto* brain = object().GetComponent<AIController>()) brain->SetEnabled(false);
  const auto* player = object().GetComponent<PlayerController>();
  // Off on a human's combatant, so that run, which starts at 0, does not overwrite the xInput its
  // player gives.
  SetEnabled(player && player->isBot());
}

void RunningBrain::Update() {
  auto* player = object().GetComponent<PlayerController>();
  // Copies on peers that do not control the bot are left alone.
  if (player && player->IsMine()) player->xInput = run;
}

void CallCounter::Awake() {
  for (const std::string& method : methods_) {
    // The handler captures the name by value because the loop's reference ends with Awake's loop;
    // the first call creates the entry at 0 and raises it to 1.
    RegisterMethod(method, [this, method](std::span<const Engine::Value>) {
      ++calls[method];
      return Engine::CallStatus::Ok;
    });
  }
}

void ScriptedControls::EndFrame() {
  // Held inputs such as jump and horizontalRaw stay as set until the test changes them.
  input.meleePressed = input.grenadePressed = input.healthKitPressed = false;
  input.emotePressed = {};
}

const std::map<std::string, int>& CombatFixture::WeaponDamages() {
  // No two damages are equal, so a single hit's number points to one weapon. The keys have to
  // match the definitions' names.
  static const std::map<std::string, int> damages{{"Pistol", 12}, {"SMG", 8},   {"Shotgun", 30},
                                                  {"Sniper", 60}, {"Rifle", 15}, {"Launcher", 45}};
  return damages;
}

CombatFixture::CombatFixture(size_t humans, Net::LoopbackSettings settings, int storedMap, Net::ServerConfig server)
    : harness(settings, 1.0 / 60.0, server), match(harness, humans) {
  for (size_t i = 0; i < humans; ++i) {
    controls_.push_back(std::make_unique<ScriptedControls>());
    GameApplication& app = peer(i);
    app.prefs().SetInt(StoredKeys::kMap, storedMap);
    Engine::TemplateRegistry& templates = app.templates();
    for (const std::string& name : templates.Names()) {
      // Copied out before Register puts the wrapper under the same name. The wrapper runs this
      // copy first, so the PlayerController check and RunningBrain's search for the AI see a fully
      // built object.
      const Engine::TemplateRegistry::Builder build = *templates.Find(name);
      templates.Register(name, [build](Engine::Object& root) {
        build(root);
        if (!root.GetComponent<PlayerController>()) return;
        root.AddComponent<RunningBrain>();
        root.AddComponent<CallCounter>(std::vector<std::string>{"Emote", "MeleeAttack", "ThrowGrenade", "Shoot",
                                                                "Hurt", "UpdateOthers"});
      });
    }
    // Comes after the loop so that this builder replaces whatever is registered under the name.
    templates.Register(kBubbleTemplate, [](Engine::Object& root) { root.AddComponent<CountingBubble>(); });
  }
}

// False when joining or loading fails, or when the peers are not ready within kFrames.
bool CombatFixture::Start(const std::vector<std::string>& humans, const std::vector<std::string>& bots,
                          float invulnerability) {
  names_ = humans;
  names_.insert(names_.end(), bots.begin(), bots.end());
  if (!match.JoinRoom(MatchRoomSetup::Of(humans, bots)) || !match.LoadMatch()) return false;
  for (size_t i = 0; i < match.peerCount(); ++i) {
    GameManager& manager = gm(i);
    On(i, [&] {
      // Pads are found in the loaded scene, so their counters can be added only after LoadMatch.
      for (JumpPad* pad : peer(i).scene().FindObjectsOfType<JumpPad>()) {
        pad->object().AddComponent<CallCounter>(std::vector<std::string>{"Jumped"});
      }
    });
    manager.invulnerabilityDuration = invulnerability;
    manager.controlsManager = controls_[i].get();
    if (manager.weapons) {
      // The damages are changed in a copy, which leaves the old catalogue intact for any other
      // holder. Weapons missing from the table keep their own damage.
      auto weapons = std::make_shared<WeaponCatalog>(*manager.weapons);
      for (WeaponDefinition& weapon : weapons->weapons) {
        if (const auto found = WeaponDamages().find(weapon.name); found != WeaponDamages().end()) {
          weapon.damage = found->second;
        }
      }
      manager.weapons = weapons;
    }
  }
  return StepUntil(
      [&] {
        // With two peers and three names this takes six successful lookups in the same frame.
        for (size_t i = 0; i < match.peerCount(); ++i) {
          if (!gm(i).gameStarted || !gm(i).moveControll) return false;
          for (const std::string& name : names_) {
            if (!Combatant(i, name)) return false;
          }
        }
        return true;
      },
      kFrames);
}

// A dead combatant can be missing here: the scenario test waits for null on both peers as the sign
// of death.
PlayerController* CombatFixture::Combatant(size_t index, const std::string& name) {
  return On(index, [&] { return match.gm(index) ? match.gm(index)->GetPlayerControllerOfPlayer(name) : nullptr; });
}

Weapon* CombatFixture::WeaponOf(size_t index, const std::string& name) {
  PlayerController* combatant = Combatant(index, name);
  return combatant ? combatant->curWeapon : nullptr;
}

MeleeWeaponController* CombatFixture::MeleeOf(size_t index, const std::string& name) {
  PlayerController* combatant = Combatant(index, name);
  return combatant ? combatant->meleeWeapon : nullptr;
}

CountingBubble* CombatFixture::BubbleOf(size_t index, const std::string& name) {
  PlayerController* combatant = Combatant(index, name);
  // Also null when the current emote is no CountingBubble.
  return combatant ? dynamic_cast<CountingBubble*>(combatant->curEmote) : nullptr;
}

RunningBrain* CombatFixture::BrainOf(size_t index, const std::string& name) {
  PlayerController* combatant = Combatant(index, name);
  return combatant ? combatant->object().GetComponent<RunningBrain>() : nullptr;
}

// Gives 0 for a missing combatant and for a method its counter was not told to register. The count
// belongs to that object, so a newly built combatant starts from 0.
int CombatFixture::CallsOf(size_t index, const std::string& name, const std::string& method) {
  PlayerController* combatant = Combatant(index, name);
  CallCounter* counter = combatant ? combatant->object().GetComponent<CallCounter>() : nullptr;
  return counter ? counter->calls[method] : 0;
}

int CombatFixture::Played(size_t index, const std::string& name) {
  const auto& device = dynamic_cast<const Engine::NullAudio&>(peer(index).audio());
  const std::vector<std::string>* variants = peer(index).gameAudio().bank().Variants(name);
  if (!variants) return device.playedCount(name);
  int played = 0;
  for (const std::string& variant : *variants) played += device.playedCount(variant);
  return played;
}

// Reads the participant list, not the combatant, so deaths and kills can still be read once the
// body is gone.
int CombatFixture::PropertyOf(size_t index, const std::string& name, const char* key) {
  return On(index, [&] {
    for (const NetPlayerPtr& player : gm(index).GetPlayerList()) {
      if (player->name() == name) return player->GetInt(key);
    }
    return -1;
  });
}

int CombatFixture::JumpedOn(size_t index) {
  int jumped = 0;
  for (JumpPad* pad : peer(index).scene().FindObjectsOfType<JumpPad>()) {
    // Needs Start to have run, since the counter is used without a null check.
    jumped += pad->object().GetComponent<CallCounter>()->calls["Jumped"];
  }
  return jumped;
}

void CombatFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    harness.Step();
    // Cleared inside the loop: in Step(60) a press reaches the first frame and not the other 59.
    for (auto& c : controls_) c->EndFrame();
  }
}

// Checks before each step and once after the last, so a condition that already holds costs no
// frame, and a limit of 60 allows 60 steps and 61 checks.
bool CombatFixture::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

void CombatFixture::Call(size_t index, const std::string& name, const std::string& method, Net::RpcTarget target,
                         const std::vector<Engine::Value>& args) {
  PlayerController* combatant = Combatant(index, name);
  // A failed ASSERT leaves only this function; the calling test carries on with the failure
  // recorded.
  ASSERT_NE(combatant, nullptr) << name << " on peer " << index;
  On(index, [&] { combatant->object().GetComponent<NetworkView>()->RPC(method, target, args); });
}

void CombatFixture::Place(size_t index, const std::string& name, Engine::Vec2 position) {
  PlayerController* combatant = Combatant(index, name);
  ASSERT_NE(combatant, nullptr) << name << " on peer " << index;
  // Moves the body on this peer alone and sends nothing itself.
  On(index, [&] { combatant->object().GetComponent<Engine::Rigidbody2D>()->SetPosition(position); });
}

// Null when the shooter has no copy on this peer, when it has no pooler, or when the pool yields
// no Projectile.
Projectile* CombatFixture::Launch(size_t index, const std::string& shooter, const std::string& pool, Engine::Vec2 at,
                                  float degrees, float speed, float acceleration, float lifetime, int weaponId) {
  PlayerController* from = Combatant(index, shooter);
  if (!from || !from->pooler) return nullptr;
  return On(index, [&]() -> Projectile* {
    Engine::Object* object = from->pooler->Spawn(pool, {at.x, at.y, 0.0f}, Engine::Mathf::FromEulerZ(degrees));
    Projectile* projectile = object ? object->GetComponent<Projectile>() : nullptr;
    if (!projectile) return nullptr;
    projectile->Reset(speed, acceleration, 1, lifetime, false, *from, weaponId, from->pooler);
    projectile->RefreshLastPos();
    return projectile;
  });
}

std::vector<Projectile*> CombatFixture::Flying(size_t index) {
  std::vector<Projectile*> flying;
  for (Projectile* projectile : peer(index).scene().FindObjectsOfType<Projectile>()) {
    // Projectiles already marked as finished may still be in the scene, so they are filtered out.
    if (!projectile->destroyNow) flying.push_back(projectile);
  }
  return flying;
}

}  // namespace Orvane::Testing
