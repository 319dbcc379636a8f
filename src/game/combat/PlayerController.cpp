#include "game/combat/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/bots/AIController.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/DamageNumber.h"
#include "game/combat/EmoteBubble.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerControls.h"
#include "game/combat/SoundEffects.h"
#include "game/combat/Weapon.h"
#include "game/combat/WeaponCatalog.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/session/DataCarrier.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/ObjectPooler.h"
#include "game/session/Tags.h"

namespace Orvane {

namespace {

using CombatantLayout::SetChildActive;
using CombatantLayout::SetLookBool;
using CombatantLayout::SetLookInteger;
using CombatantLayout::SetLookTrigger;

namespace Protocol = MatchProtocol;

constexpr int kStreamRate = 24;       // state packets and sends per second
constexpr int kHealthKitHealth = 20;  // added after the clamp to the maximum
constexpr float kHealthKitSeconds = 2.0f;
constexpr float kShieldBlastSeconds = 1.5f;
constexpr float kEffectSeconds = 1.0f;
// Seconds off the ground that must be exceeded before touching down counts as a landing; without
// it each small bump would set off Land's dust and sound.
constexpr double kLandingAirTime = 0.1;
// Copies' aim closes this share of the remaining gap per second.
constexpr float kAimFollowRate = 15.0f;
// A hit that arrives this many seconds after a health report may have crossed it on the way (two trips through
// the service); beyond that the others applied both in the same order as this peer.
constexpr double kHealthReportCrossing = 2.0;
// Positions and aims further out than this are not used when no map says better.
constexpr float kWorldLimit = 1e5f;

const Engine::Quat kNoRotation(1, 0, 0, 0);

bool IsFinite(Engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

NetSession& Session(Engine::Component& component) { return static_cast<GameApplication&>(component.app()).net(); }

}  // namespace

// --- Properties ----------------------------------------------------------------------------------------------

NetworkView* PlayerController::view() const { return object().GetComponent<NetworkView>(); }

// Prefers the movement controller's body, so that both components act on the same one.
Engine::Rigidbody2D* PlayerController::body() const {
  return movementController && movementController->rg ? movementController->rg
                                                      : object().GetComponent<Engine::Rigidbody2D>();
}

// StepUnderWay raises the timer until it reaches the duration: with a duration of 3, a combatant
// at 2.9 cannot be hurt and one at 3.0 can. Without a manager nobody is invulnerable.
bool PlayerController::invulnerable() const { return gm && curInvulnerability < gm->invulnerabilityDuration; }

bool PlayerController::isBot() const {
  const NetworkView* netView = view();
  if (!netView) return false;
  const Net::NetObject* netObject = static_cast<GameApplication&>(app()).net().client().FindObject(netView->viewId);
  return netObject && netObject->roomOwned;
}

bool PlayerController::IsMine() const {
  const NetworkView* netView = view();
  return !netView || netView->IsMine();
}

// A bot's network object belongs to the room and not to a participant, so its participant comes
// from the manager's bot list at botId. Callers must handle null, which also covers a missing view
// or an index outside that list.
NetPlayerPtr PlayerController::GetOwner() const {
  if (!isBot()) {
    const NetworkView* netView = view();
    return netView ? netView->Owner() : nullptr;
  }
  if (!gm || botId < 0 || static_cast<size_t>(botId) >= gm->bots.size()) return nullptr;
  return gm->bots[static_cast<size_t>(botId)];
}

// IsMine asks who controls the object, this asks whether its participant is the local player.
// StepUnderWay needs the difference to tell a bot run on this peer from the player at this screen.
bool PlayerController::IsPlayerOurs() const {
  const NetPlayerPtr owner = GetOwner();
  return owner && owner->isLocal();
}

std::string PlayerController::OwnName() const {
  const NetPlayerPtr owner = GetOwner();
  // The name remembered at the end of Awake stands in once no owner can be found, so damage and
  // scores can still name the combatant.
  return owner ? owner->name() : knownOwnerName_;
}

const CharacterData* PlayerController::CurrentCharacter() const {
  // An index outside the list gives null instead of a character, so each caller tests the result
  // before using it.
  if (curCharacter < 0 || static_cast<size_t>(curCharacter) >= characters.size()) return nullptr;
  return &characters[static_cast<size_t>(curCharacter)].data;
}

const GameMap* PlayerController::ChosenMap() const {
  if (!gm || gm->chosenMap < 0 || static_cast<size_t>(gm->chosenMap) >= gm->maps.size()) return nullptr;
  return gm->maps[static_cast<size_t>(gm->chosenMap)];
}

// --- Set-up --------------------------------------------------------------------------------------------------

void PlayerController::Awake() {
  // Remote calls and delayed Invoke calls both go by these names, so a handler has to be
  // registered here before either is made.
  RegisterMethod(Protocol::kHurt, &PlayerController::Hurt);
  RegisterMethod(Protocol::kUpdateOthers, &PlayerController::UpdateOthers);
  RegisterMethod(Protocol::kGrabWeapon, &PlayerController::GrabWeapon);
  RegisterMethod(Protocol::kReceivePowerUp, &PlayerController::ReceivePowerUp);
  RegisterMethod(Protocol::kShoot, &PlayerController::Shoot);
  RegisterMethod(Protocol::kMeleeAttack, &PlayerController::MeleeAttack);
  RegisterMethod(Protocol::kThrowGrenade, &PlayerController::ThrowGrenade);
  RegisterMethod(Protocol::kEmote, &PlayerController::Emote);
  RegisterMethod("healthoff", &PlayerController::healthoff);
  RegisterMethod("NetworkDestroy", &PlayerController::NetworkDestroy);
  RegisterMethod("JumpOff", &PlayerController::JumpOff);
  RegisterMethod("JumpParticleOff", &PlayerController::JumpParticleOff);

  // The bot's index travels as the first instantiation value. It is read this early because
  // GetOwner, and with it the name and the character, depends on botId.
  if (const NetworkView* netView = view(); netView && isBot() && !netView->instantiationData.empty()) {
    int32_t bot = -1;
    if (Engine::ValueAs(netView->instantiationData[0], bot)) botId = bot;
  }
  if (!ai) ai = object().GetComponent<AIController>();
  if (!meleeWeapon) meleeWeapon = object().GetComponentInChildren<MeleeWeaponController>(true);

  gm = GameManager::instance();
  pooler = scene().FindObjectOfType<ObjectPooler>();
  if (Engine::Object* circle = scene().Find("TargetCircle")) TargetCircle = &circle->transform();
  if (DirectionArrow) SetChildActive(DirectionArrow->transform(), 0, false);
  if (!emotePopupTemplate.empty() && app().templates().Has(emotePopupTemplate)) {
    if (Engine::Object* bubble = scene().Instantiate(emotePopupTemplate, Engine::Vec3(0.0f), kNoRotation)) {
      // The bubble is an object of its own and not a child, so it can disappear separately; the
      // weak pointer lets Emote notice that before it uses curEmote.
      emoteObject_ = bubble->weak_from_this();
      curEmote = bubble->GetComponent<EmoteBubble>();
      if (curEmote) curEmote->SetOwner(*this);
    }
  }
  if (!gm) {
    Engine::Application::CurrentLog().Error("Combatant ", object().name(), " outside a match scene; it stays idle.");
    return;
  }
  gm->AddPlayerController(*this);

  const bool bot = isBot();
  if (ai) {
    if (bot) ai->InitializeBot(botId);
    ai->SetEnabled(bot);
  }
  // The order matters: RestartPlayer chooses the character and sets health, and speed, supplies
  // and weapon then come from that character. The starting weapon has to come later, because
  // RestartPlayer ends by disarming.
  RestartPlayer();
  if (gm->combat.spawnFloatingBar) gm->combat.spawnFloatingBar(*this);
  if (const CharacterData* character = CurrentCharacter()) {
    if (movementController) {
      movementController->moveSpeed = character->moveSpeed;
      movementController->jumpForce = character->jumpForce;
    }
    curGrenadeCount = character->grenades;
    curHealthCount = character->healthkit;
  }
  const bool mine = IsMine();
  // The bot test is needed because the master controls bots as well, and each of them would
  // otherwise take the camera.
  if (mine && !bot && gm->combat.setCameraTarget) gm->combat.setCameraTarget(*this);
  EquipStartingWeapon();
  if (mine) {
    Session(*this).client().SetSendRate(kStreamRate);
    Session(*this).client().SetSerializationRate(kStreamRate);
  }
  // Seeds the change-of-control test in Update, so a combatant controlled here from the start does
  // not count as taken over.
  wasMine_ = mine;
  knownOwnerName_ = OwnName();
}

// The manager may already be gone when the whole scene is torn down.
void PlayerController::OnDestroy() {
  // The loop is held by the game audio and stopped through a handle kept here, so it has to be
  // released before this object goes.
  SoundThrust(false);
  if (gm && GameManager::instance() == gm) gm->RemovePlayerController(*this);
}

void PlayerController::RestartPlayer() {
  const NetPlayerPtr owner = GetOwner();
  const std::vector<CharacterData>& list = DataCarrier::Current().characters;
  const SharedValue<int32_t> chosen = owner ? Protocol::ReadCharacter(owner->customProperties(),
                                                                      static_cast<int>(list.size()))
                                            : SharedValue<int32_t>::Missing();
  if (!chosen) {
    // Health and the rest of the set-up still follow, from the template's own look: a combatant left without
    // health would die at once on this peer alone.
    Engine::Application::CurrentLog().Warning("Combatant ", object().name(), ": its owner names no known \"",
                                   Protocol::kCharacter, "\"; it keeps the look of its template. ", chosen.reason());
  } else {
    for (size_t i = 0; i < characters.size(); ++i) {
      // Matched by template name because the two indexes belong to different lists: `chosen`
      // counts in the shared list of DataCarrier, curCharacter in this combatant's own.
      if (characters[i].data.playerTemplateName == list[static_cast<size_t>(*chosen)].playerTemplateName) {
        curCharacter = static_cast<int>(i);
      }
    }
  }
  WearCurrentLook();
  if (const CharacterData* character = CurrentCharacter()) health = character->maxHealth;
  DisarmItem();
}

void PlayerController::WearCurrentLook() {
  const Engine::Transform* look = transform().GetChild(CombatantLayout::kLook);
  auto* skeleton = look ? look->object().GetComponent<Engine::SkeletonAnimation>() : nullptr;
  if (const CharacterData* character = CurrentCharacter(); skeleton && character) {
    // The display name doubles as the skin name, so renaming a character needs a skin of the new
    // name.
    skeleton->SetSkin(character->displayName);
  }
}

void PlayerController::EquipStartingWeapon() {
  const CharacterData* character = CurrentCharacter();
  if (!character || character->startingWeapon.empty()) return;
  lastWeaponId = 1;
  originalWeapon = character->startingWeapon;
  CreateWeapon(originalWeapon);
}

void PlayerController::CreateWeapon(const std::string& templateName) {
  // Weapons are templates of their own; a combatant whose weapon has no template yet holds none.
  if (!weaponHandler || !app().templates().Has(templateName)) return;
  Engine::Object* weapon =
      scene().Instantiate(templateName, weaponHandler->position(), weaponHandler->rotation(), weaponHandler);
  if (!weapon) return;
  // Held weakly because the scene may destroy the weapon on its own; DisarmItem destroys it only
  // if it still exists.
  weaponObject_ = weapon->weak_from_this();
  curWeapon = weapon->GetComponent<Weapon>();
  if (curWeapon) {
    curWeapon->owner = this;
    curWeapon->gm = gm;
  }
}

void PlayerController::DisarmItem() {
  if (const auto weapon = weaponObject_.lock()) scene().Destroy(*weapon);
  weaponObject_.reset();
  // Cleared together with the weak pointer, because Shoot and ReceivePowerUp test this raw pointer
  // alone and would otherwise use a destroyed weapon.
  curWeapon = nullptr;
}

// --- Damage --------------------------------------------------------------------------------------------------

const WeaponDefinition* PlayerController::WeaponOfId(int64_t weaponId) const {
  std::string weapon;
  if (weaponId >= 0) {
    const GameMap* map = ChosenMap();
    if (!map || weaponId >= static_cast<int64_t>(map->spawnableWeapons.size())) return nullptr;
    weapon = map->spawnableWeapons[static_cast<size_t>(weaponId)];
  } else {
    const int64_t character = -weaponId - 1;
    if (character >= static_cast<int64_t>(characters.size())) return nullptr;
    weapon = characters[static_cast<size_t>(character)].data.startingWeapon;
  }
  return gm && gm->weapons ? gm->weapons->FindWeapon(weapon) : nullptr;
}

std::optional<int> PlayerController::WeaponDamage(int64_t weaponId) const {
  const WeaponDefinition* definition = WeaponOfId(weaponId);
  if (!definition) return std::nullopt;
  return definition->damage;
}

void PlayerController::Hurt(std::string fromPlayer, int value, bool gun) {
  if (!gm || gm->isGameOver || invulnerable()) return;
  int damage = value;
  if (gun) {
    const std::optional<int> weaponDamage = WeaponDamage(value);
    if (!weaponDamage) return;
    damage = *weaponDamage;
  }
  health -= damage;
  if (gm->damagePopups && pooler && weaponHandler) {
    if (Engine::Object* popup = pooler->Spawn("DamagePopup", weaponHandler->position(), kNoRotation)) {
      if (auto* number = popup->GetComponent<DamageNumber>()) number->Set(damage);
    }
  }
  SoundEffects::PlayAny(aus, hurtSFX);
  SetLookTrigger(transform(), "Hurt");
  if (IsPlayerOurs() && gm->combat.hurtFlash) gm->combat.hurtFlash();
  lastDamageDealer = std::move(fromPlayer);
  lastDamageWeapon = DamageSource(lastDamageDealer, value, gun);
  // A peer that applied this hit before a health report of ours arrived lost it to the report: report again.
  if (IsMine() && Session(*this).ServerTime() - healthReportedAt_ < kHealthReportCrossing) ReportHealth();
}

// The attacker's copy says what hit: its gun, or its blade when it swung just now. Its peer sent both the swing
// and the hit, in order, so every peer's copy is in the same state when the hit arrives.
std::string PlayerController::DamageSource(const std::string& attackerName, int value, bool gun) const {
  const PlayerController* attacker = gm ? gm->GetPlayerControllerOfPlayer(attackerName) : nullptr;
  if (gun) {
    if (attacker && attacker->curWeapon) return attacker->originalWeapon;
    const WeaponDefinition* weapon = WeaponOfId(value);
    return weapon ? weapon->name : "";
  }
  return attacker && attacker->meleeWeapon && attacker->meleeWeapon->SwungJustNow() ? "melee" : "a blast";
}

// Replaces the value instead of adding to it: the report carries the sender's whole health, which
// also corrects a peer that counted the hits differently.
void PlayerController::UpdateOthers(int curHealth) { health = curHealth; }

void PlayerController::OnTriggerEnter2D(Engine::Collider2D& other) {
  if (!gm || gm->isGameOver || !gm->gameStarted) return;
  // The flag is true while the combatant is outside the safe zone: leaving the zone sets it,
  // entering clears it, and OnTriggerStay2D counts dead zone damage only while it is set.
  if (other.object().CompareTag(Tags::kSafeZone)) isPlayerColliding = false;
}

void PlayerController::OnTriggerExit2D(Engine::Collider2D& other) {
  if (gm && gm->deadZone && !gm->isGameOver && gm->gameStarted && other.object().CompareTag(Tags::kSafeZone)) {
    isPlayerColliding = true;
  }
}

void PlayerController::OnTriggerStay2D(Engine::Collider2D& other) {
  if (!other.object().CompareTag(Tags::kDeadZone) || !isPlayerColliding || !gm || !gm->deadZone || gm->isGameOver ||
      !gm->gameStarted) {
    return;
  }
  // The controlling peer alone counts the damage and reports the health it leaves: each peer's copy stands
  // somewhere else (copies glide behind the stream), so copies counting for themselves would disagree on health
  // and on who died. A copy still notes that its last damage was its own, as the controller does.
  if (IsMine()) {
    DeadZoned();
  } else {
    lastDamageDealer = OwnName();
  }
}

void PlayerController::DeadZoned() {
  lastDamageDealer = OwnName();
  // Each stay callback adds 0.1, so one point of health goes after about ten of them. The report
  // follows each lost point and not each callback, which keeps the number of remote calls low.
  if (temphealthcount >= 1.0f) {
    health -= 1;
    temphealthcount = 0.0f;
    ReportHealth();
  } else {
    temphealthcount += 0.1f;
  }
}

void PlayerController::ReportHealth() {
  if (NetworkView* netView = view()) netView->RPC(Protocol::kUpdateOthers, Net::RpcTarget::Others, {int32_t{health}});
  // Hurt compares its own time with this to decide whether a hit may have crossed the report on
  // its way.
  healthReportedAt_ = Session(*this).ServerTime();
}

// --- Health kits, pickups ------------------------------------------------------------------------------------

void PlayerController::OwnerUseHealthKit() {
  // The stock is checked and lowered here, on the path of the player's own input; the other peers
  // are told the resulting health alone.
  if (curHealthCount <= 0) return;
  --curHealthCount;
  UseHealthKit();
}

void PlayerController::UseHealthKit() {
  const CharacterData* character = CurrentCharacter();
  if (!character) return;
  // Clamped before the kit is added and not after, so health may pass the maximum: with a maximum
  // of 100, a kit at 95 gives 115, and a second one cuts that to 100 first and ends at 120.
  health = std::clamp(health, 0, character->maxHealth);
  SetLookBool(transform(), "health", true);
  SetChildActive(transform(), CombatantLayout::kHealthKitEffect, true);
  SetChildActive(transform(), CombatantLayout::kHealthKitEffect2, true);
  // The weapon stays hidden while the kit is in use; healthoff shows it again after
  // kHealthKitSeconds.
  if (weaponHandler) SetChildActive(*weaponHandler, CombatantLayout::kHolderWeaponGraphic, false);
  health += kHealthKitHealth;
  Invoke("healthoff", kHealthKitSeconds);
  if (NetworkView* netView = view()) netView->RPC(Protocol::kUpdateOthers, Net::RpcTarget::Others, {int32_t{health}});
}

void PlayerController::healthoff() {
  SetChildActive(transform(), CombatantLayout::kHealthKitEffect, false);
  SetChildActive(transform(), CombatantLayout::kHealthKitEffect2, false);
  if (app().templates().Has("GreenShieldBlast")) {
    if (Engine::Object* blast = scene().Instantiate("GreenShieldBlast", transform().position(), kNoRotation,
                                                    &transform())) {
      scene().Destroy(*blast, kShieldBlastSeconds);
    }
  }
  SoundEffects::PlayOnce(aus, UseHealthkitSFX);
  SetLookBool(transform(), "health", false);
  if (weaponHandler) SetChildActive(*weaponHandler, CombatantLayout::kHolderWeaponGraphic, true);
}

bool PlayerController::FromMaster(const char* call) {
  const NetworkView* netView = view();
  NetSession& session = Session(*this);
  // Without a view there is no sender to compare, so the call counts as made on this peer. The
  // master is asked for at each call, since that role can move to another peer during a match.
  if (!netView || netView->callSender() == session.client().MasterActor()) return true;
  session.ReportPeerFault(netView->callSender(), std::string("\"") + call + "\" on " + object().name() +
                                                     " from a peer that is not the master");
  return false;
}

void PlayerController::GrabWeapon(int id, int getFromSpawnPoint) {
  const GameMap* map = ChosenMap();
  if (!map || !FromMaster(Protocol::kGrabWeapon)) return;
  std::string weapon;
  // A spawn point takes precedence over `id`: -1 means the weapon is picked by id from the map's
  // list, and another value takes the weapon fixed at that spawn point.
  if (getFromSpawnPoint != -1) {
    if (getFromSpawnPoint < 0 || static_cast<size_t>(getFromSpawnPoint) >= map->weaponSpawnPoints.size()) return;
    weapon = map->weaponSpawnPoints[static_cast<size_t>(getFromSpawnPoint)].onlySpawnThisHere;
  } else {
    if (id < 0 || static_cast<size_t>(id) >= map->spawnableWeapons.size()) return;
    weapon = map->spawnableWeapons[static_cast<size_t>(id)];
  }
  // Tested before disarming, so a spawn point that names no weapon leaves the current one in hand.
  if (weapon.empty()) return;
  DisarmItem();
  originalWeapon = weapon;
  CreateWeapon(weapon);
  if (getFromSpawnPoint == -1) {
    lastWeaponId = id;
  } else {
    // The spawn point gives a name alone, so the id is found by searching the map's list; -1
    // records that the weapon is not in it.
    const auto found = std::find(map->spawnableWeapons.begin(), map->spawnableWeapons.end(), weapon);
    lastWeaponId = found == map->spawnableWeapons.end() ? -1
                                                        : static_cast<int>(found - map->spawnableWeapons.begin());
  }
  PlaySound(pickupWeaponSFX);
}

void PlayerController::ReceivePowerUp(int id, int getFromSpawnPoint) {
  const GameMap* map = ChosenMap();
  if (!map || !gm->combat.powerUp || !FromMaster(Protocol::kReceivePowerUp)) return;
  std::string name;
  if (getFromSpawnPoint == -1) {
    if (id < 0 || static_cast<size_t>(id) >= map->spawnablePowerUps.size()) return;
    name = map->spawnablePowerUps[static_cast<size_t>(id)];
  } else {
    if (getFromSpawnPoint < 0 || static_cast<size_t>(getFromSpawnPoint) >= map->powerUpSpawnPoints.size()) return;
    name = map->powerUpSpawnPoints[static_cast<size_t>(getFromSpawnPoint)].onlySpawnThisHere;
  }
  const std::optional<PowerUpGift> gift = gm->combat.powerUp(name);
  if (!gift) return;
  // One health kit comes with each known power-up, whatever its gift holds; an unknown name has
  // already returned above.
  curHealthCount += 1;
  curGrenadeCount += gift->addedGrenade;
  if (curWeapon && gift->fullRefillAmmo) curWeapon->curAmmo = curWeapon->ammo;
  const std::string ownSound = gm->combat.powerUpSound ? gm->combat.powerUpSound(name) : std::string();
  PlaySound(ownSound.empty() ? pickupPowerUpSFX : ownSound);
  if (NetworkView* netView = view()) netView->RPC(Protocol::kUpdateOthers, Net::RpcTarget::Others, {int32_t{health}});
}

// --- Death and scores ----------------------------------------------------------------------------------------

void PlayerController::DetectDeath() {
  // StepTail calls this every frame on every peer, so each registers the death from its own copy
  // of health. isDead then makes later calls return here. Once the game is over it is no longer
  // set, and Die returns without scoring.
  if (health > 0 || isDead || !gm) return;
  if (!gm->isGameOver) {
    isDead = true;
    SetLookBool(transform(), "DieBack", true);
    DisarmItem();
  }
  if (IsMine() && isDead) {
    // Once, as the death is registered: after the match is over this step repeats every frame.
    if (NetworkView* netView = view()) netView->RPC(Protocol::kUpdateOthers, Net::RpcTarget::All, {int32_t{health}});
    if (IsPlayerOurs()) gm->dead = true;
  }
  Die(lastDamageDealer);
}

// Splits the work between peers so that nothing is counted twice. The killer's streak is counted
// where the killer is controlled: on the peer whose own player it is, or on the master for a bot.
// The death, the kill and the announcement come from the peer that controls the victim.
void PlayerController::Die(std::string killer) {
  if (!gm || gm->isGameOver) return;
  PlayerController* k = gm->GetPlayerControllerOfPlayer(killer);
  const bool master = Session(*this).client().IsMaster();
  // The IsPlayerOurs test keeps the local player's own death from adding to that player's streak.
  if (k && ((k == gm->ourPlayer && !IsPlayerOurs()) || (k->isBot() && master))) {
    k->curMultikill += 1;
    // Each kill restarts the time window; StepUnderWay counts it down and ends the streak when it
    // runs out.
    k->curMultikillDelay = gm->multikillDuration;
    const int entries = static_cast<int>(gm->multiKillMessages.size());
    if (k->curMultikill >= 2 && entries > 0) {
      // A streak of 2 reads entry 1 and a streak of 3 entry 2; with four entries, a streak of 9
      // stays at entry 3, the last one.
      const int bonus = gm->multiKillMessages[static_cast<size_t>(std::clamp(k->curMultikill - 1, 0, entries - 1))]
                            .bonusScore;
      k->AddScore(k->OwnName(), false, false, bonus);
    }
  }
  if (!IsMine()) return;
  const std::string own = OwnName();
  // A combatant that dies by its own hand or in the dead zone has itself as killer, so this call
  // adds no kill, and the next one still counts the death.
  AddScore(killer, killer != own, false, 0);
  AddScore(own, false, true, 0);
  if (NetworkView* managerView = gm->object().GetComponent<NetworkView>()) {
    managerView->RPC(Protocol::kSomeoneDied, Net::RpcTarget::All, {own, killer});
  }
  // The object remains for one more second with the death animation set, and is then removed for
  // all peers through the session.
  Invoke("NetworkDestroy", 1.0f);
}

void PlayerController::AddScore(const std::string& player, bool kill, bool death, int others) {
  if (!gm) return;
  for (const NetPlayerPtr& participant : gm->GetPlayerList()) {
    // Participants are found by name, and the return at the end of the loop body credits the first
    // match alone. An unknown name changes nothing.
    if (participant->name() != player) continue;
    const Net::Hashtable& current = participant->customProperties();
    const auto added = [](const SharedValue<int32_t>& count, int by) {
      // A count that was never written reads as 0, so the first kill writes 1.
      return std::optional<int32_t>(static_cast<int32_t>(count.value_or(0) + by));
    };
    Protocol::WriteCounts(*participant, kill ? added(Protocol::ReadKills(current), 1) : std::nullopt,
                          death ? added(Protocol::ReadDeaths(current), 1) : std::nullopt,
                          others > 0 ? added(Protocol::ReadOtherScore(current), others) : std::nullopt);
    if (participant->customProperties().count(Protocol::kBot)) gm->UpdateBotStats();
    return;
  }
}

void PlayerController::NetworkDestroy() {
  SetLookBool(transform(), "DieBack", true);
  Session(*this).Destroy(object());
}

void PlayerController::OnPlayerPropertiesUpdate(const NetPlayer&, const Net::Hashtable&) {
  if (gm && gm->hooks.updateBoards) gm->hooks.updateBoards();
}

// --- The per-frame step --------------------------------------------------------------------------------------

void PlayerController::Update() {
  const float dt = app().time().deltaTime;
  // A peer that takes control (a new master for a bot, or for an orphan) starts from no input: what it held
  // was the previous controller's, and nothing of its own would ever release it.
  const bool mine = IsMine();
  if (mine && !wasMine_) {
    xInput = yInput = 0.0f;
    x = 0;
    shooting = false;
  }
  wasMine_ = mine;

  if (isDead) {
    StepDead();
  } else if (gm && gm->gameStarted && gm->moveControll) {
    StepUnderWay(dt);
  }
  // Runs whichever step was chosen, and also before the match starts, so gliding, death detection
  // and the animator do not depend on the state above.
  StepTail(dt);
}

void PlayerController::StepDead() {
  // The true includes inactive children, whose colliders would otherwise come back enabled if such
  // a child were shown later.
  for (Engine::Collider2D* collider : object().GetComponentsInChildren<Engine::Collider2D>(true)) {
    collider->SetEnabled(false);
  }
  if (Engine::Rigidbody2D* rg = body()) {
    rg->SetBodyType(Engine::RigidbodyType2D::Kinematic);
    rg->SetVelocity(Engine::Vec2(0.0f));
  }
  if (movementController) movementController->movement = Engine::Vec2(0.0f);
  if (invulnerabilityIndicator) invulnerabilityIndicator->SetActive(false);
}

void PlayerController::StepUnderWay(float dt) {
  const Engine::Vec3 position = transform().position();
  if (TargetCircle && DirectionArrow) {
    const float distance = glm::length(position - TargetCircle->position());
    // The circle's world scale is its diameter: at scale 20 the arrow shows beyond 10 units from
    // the centre and hides within. At exactly the radius it stays as it is.
    const float radius = TargetCircle->lossyScale().x / 2.0f;
    if (distance != radius) SetChildActive(DirectionArrow->transform(), 0, distance > radius);
  }

  // The timer runs on every peer, so each judges by its own clock whether a hit in Hurt counts.
  if (curInvulnerability < gm->invulnerabilityDuration) {
    curInvulnerability += dt;
    if (invulnerabilityIndicator) invulnerabilityIndicator->SetActive(true);
  } else if (invulnerabilityIndicator && invulnerabilityIndicator->activeSelf()) {
    invulnerabilityIndicator->SetActive(false);
  }

  Engine::Rigidbody2D* rg = body();
  isFalling = rg && rg->velocity().y < 0.0f;

  const bool mine = IsMine();
  // The aim has three sources: a copy closes in on the streamed aim, a bot controlled here takes
  // nMousePos at once, and the local player's aim comes from the controls.
  if (!mine) {
    const float gap = glm::length(mousePos - nMousePos);
    // The step is proportional to the gap, so the aim slows down as it arrives: a gap of 4 with dt
    // 0.02 moves 0.02 * 4 * 15 = 1.2. MoveTowards stops at the target, so a long frame cannot
    // overshoot.
    mousePos = Engine::Mathf::MoveTowards(mousePos, nMousePos, dt * gap * kAimFollowRate);
  } else if (!IsPlayerOurs()) {
    if (!gm->isGameOver) mousePos = nMousePos;
  } else if (gm->controlsManager) {
    StepLocalPlayer(gm->controlsManager->Read(), dt);
  }

  if (mine) {
    // OwnerMeleeAttack needs the gauge at 1 and sets it back to 0: at 4 swings per second the next
    // swing is ready after 0.25 seconds.
    if (curMeleeAttackRate < 1.0f && meleeWeapon) curMeleeAttackRate += dt * meleeWeapon->attackSpeed;
    if (curMultikillDelay > 0.0f) {
      curMultikillDelay -= dt;
    } else {
      curMultikill = 0;
    }
  }

  if (movementController) {
    // Copies are included: their xInput comes from the stream and drives the run animation, while
    // the movement controller's FixedUpdate leaves their bodies alone.
    movementController->InputMovement(xInput, yInput);
    const double now = app().time().time;
    if (movementController->isGrounded) {
      // Needs a frame in the air and more than 0.1 seconds since the last grounded frame, so
      // crossing a gap in 0.05 seconds is not a landing.
      if (!lastFrameGrounded_ && now - lastGroundedTime_ > kLandingAirTime) Land();
      lastFrameGrounded_ = true;
      lastGroundedTime_ = now;
    } else {
      lastFrameGrounded_ = false;
    }
  }

  if (weaponHandler) weaponHandler->object().SetActive(!(meleeWeapon && meleeWeapon->isAttacking));

  float facing = transform().localScale().x;
  // The aim decides first and the running direction overrides it: a combatant running left while
  // aiming right faces left. When neither decides, the current facing stays.
  if (mousePos.x > position.x) facing = 1.0f;
  if (mousePos.x < position.x) facing = -1.0f;
  if (x == -1) facing = -1.0f;
  if (x == 1) facing = 1.0f;
  transform().SetLocalScale({facing, 1.0f, 1.0f});

  // These children inherit the combatant's mirrored scale. Giving them the same sign cancels it,
  // since -1 times -1 is 1, and the arrow and dust keep their orientation.
  const Engine::Vec3 unmirrored(facing == 1.0f ? 1.0f : -1.0f, 1.0f, 1.0f);
  if (DirectionArrow) DirectionArrow->transform().SetLocalScale(unmirrored);
  for (int child : {CombatantLayout::kRunDust, CombatantLayout::kJumpDust}) {
    if (Engine::Transform* effect = transform().GetChild(child)) effect->SetLocalScale(unmirrored);
  }

  if (weaponHandler) {
    const Engine::Vec3 aim = Engine::Mathf::Normalize(mousePos - weaponHandler->position());
    const float worldAngle = std::atan2(aim.y, aim.x) * Engine::Mathf::Rad2Deg;
    // Facing left, the mirrored scale already turns the weapon round, so half a turn is added to
    // make up for it: aiming straight left is 180 degrees and becomes 360, the same as no
    // rotation.
    weaponHandler->SetRotation(Engine::Mathf::FromEulerZ(facing == -1.0f ? worldAngle + 180.0f : worldAngle));
    // The look's arms and head follow the aim, measured in the combatant's own (possibly mirrored) frame.
    if (Engine::Animator* look = CombatantLayout::LookAnimator(transform())) {
      // Facing left, the angle is mirrored as well: aiming at 135 degrees gives 45, as if facing
      // right. Aiming at -135 gives 315, which the next line brings back to -45.
      const float own = facing == -1.0f ? 180.0f - worldAngle : worldAngle;
      look->SetFloat("Aim", own > 180.0f ? own - 360.0f : own);
    }
  }
}

void PlayerController::StepLocalPlayer(const PlayerInput& input, float) {
  NetworkView* netView = view();
  // Handled before the return for an open menu or a finished game, so emotes still work then.
  for (int emote = 0; emote < static_cast<int>(input.emotePressed.size()); ++emote) {
    if (input.emotePressed[static_cast<size_t>(emote)] && netView) {
      netView->RPC(Protocol::kEmote, Net::RpcTarget::All, {int32_t{emote}});
    }
  }
  const Engine::Rigidbody2D* rg = body();
  // xInput still holds the previous frame's value here, because the new input is stored further
  // down.
  moving = rg && rg->velocity().x != 0.0f && movementController && movementController->isGrounded && xInput != 0.0f;

  if ((gm->combat.isMenuShown && gm->combat.isMenuShown()) || gm->isGameOver) {
    xInput = 0.0f;
    return;
  }

  // Stick aim and smoothed axes on a touch screen and whenever the controls say sticks are in use (a gamepad).
  const bool touch = gm->useMobileControls || input.stickControls;
  const Engine::Vec3 position = transform().position();
  if (touch) {
    // The stick gives a direction, while the rest of the code expects a point. The point lies one
    // unit away at the weapon's height, so StepUnderWay can take the angle from the weapon as it
    // does for a pointer.
    const Engine::Vec3 aim = Engine::Mathf::Normalize(Engine::Vec3(input.aimX, input.aimY, 0.0f));
    const float height = weaponHandler ? weaponHandler->position().y : position.y;
    mousePos = aim + Engine::Vec3(position.x, height, 0.0f);
  } else if (input.aimPoint) {
    mousePos = Engine::Vec3(*input.aimPoint, 0.0f);
  } else if (const Engine::Camera* camera = Engine::Camera::Main(scene())) {
    // Reached when the controls give no world point of their own: the pointer is in screen pixels
    // and needs the camera. Without a main camera the last aim stays.
    mousePos = camera->ScreenToWorldPoint(Engine::Vec3(input.pointer, 0.0f));
  }

  xInput = touch ? input.horizontal : input.horizontalRaw;
  yInput = touch ? input.vertical : input.verticalRaw;
  // Keeps the sign alone, so a stick at 0.3 turns the combatant just as a key at 1 does.
  x = xInput > 0.0f ? 1 : xInput < 0.0f ? -1 : 0;

  // Vertical input wins over running: horizontal input alone runs, no input idles, and a non-zero
  // yInput shows the jump look whatever x is.
  if (x != 0 && yInput == 0.0f) {
    SetLookBool(transform(), "Run", true);
    SetChildActive(transform(), CombatantLayout::kRunDust, true);
  } else if (x == 0 && yInput == 0.0f) {
    SetLookBool(transform(), "Run", false);
    SetChildActive(transform(), CombatantLayout::kRunDust, false);
    SetLookBool(transform(), "Jump", false);
    SetLookBool(transform(), "Idle", true);
  } else if (yInput != 0.0f) {
    SetLookBool(transform(), "Run", false);
    SetChildActive(transform(), CombatantLayout::kRunDust, false);
    SetLookBool(transform(), "Jump", true);
  }

  const float facing = x == -1 ? -1.0f : x == 1 ? 1.0f : transform().localScale().x;
  // StepUnderWay sets the facing again after this call, then with the aim taken into account.
  transform().SetLocalScale({facing, 1.0f, 1.0f});
  for (Engine::Object* fog : {LFogParticles, RFogParticles}) {
    if (!fog) continue;
    // The fog is drawn at scale 2, so its direction is the sign of that 2; without horizontal
    // input it keeps the last direction.
    const float fogFacing = x == -1 ? -2.0f : x == 1 ? 2.0f : fog->transform().localScale().x;
    fog->transform().SetLocalScale({fogFacing, 2.0f, 2.0f});
    fog->SetActive(yInput > 0.0f);
  }

  // Called on each frame the button is held; Jump itself refuses in the air and on a pad. The
  // three presses below are single events.
  if (input.jump) Jump();
  shooting = input.shootingplayer;
  if (input.meleePressed) OwnerMeleeAttack();
  if (input.grenadePressed) OwnerThrowGrenade();
  if (input.healthKitPressed) OwnerUseHealthKit();
}

void PlayerController::StepTail(float dt) {
  if (!IsMine()) Interpolate(dt);
  DetectDeath();
  // As the flame shows: while the controls hold the combatant rising.
  SoundThrust(IsPlayerOurs() && !isDead && gm && gm->gameStarted && gm->moveControll && !gm->isGameOver &&
              yInput > 0.0f);
  const CharacterData* character = CurrentCharacter();
  // CurrentCharacter has already checked the index, so a non-null character means that this access
  // is within bounds.
  Engine::Animator* animator = character ? characters[static_cast<size_t>(curCharacter)].animator : nullptr;
  if (!animator) return;
  animator->SetBool("Idle", idle_);
  animator->SetBool("Run", moving);
  animator->SetBool("DieBack", isDead);
  animator->SetBool("Falling", isFalling);
  animator->SetBool("Invulnerable", invulnerabilityIndicator && invulnerabilityIndicator->activeSelf());
  const bool grounded = movementController && movementController->isGrounded;
  // The run plays at the pace of the input, at half speed for an xInput of 0.5; standing or in the
  // air the speed goes back to 1, so other animations are not slowed.
  animator->speed = moving && grounded ? std::fabs(xInput) : 1.0f;
}

// --- The state stream ----------------------------------------------------------------------------------------

void PlayerController::Interpolate(float dt) {
  // A target of exactly (0, 0) counts as none received yet, so a new copy waits where it was
  // created instead of gliding to the origin.
  if (moveTo == Engine::Vec2(0.0f)) return;
  // The glide lasts as long as the time between the last two packets: timestamps 10.00 and 10.04
  // with 0.01 seconds gone give t = 0.25. If the next packet is late, Clamp01 holds the copy at
  // the target.
  timeToReachPos_ = curPosTime_ - lastPosTime_;
  curTime_ += dt;
  // Two packets with one timestamp (or a first packet) leave no interval to glide over: the copy goes there.
  const float t = timeToReachPos_ > 0.0 ? static_cast<float>(curTime_ / timeToReachPos_) : 1.0f;
  transform().SetPosition(
      Engine::Mathf::Lerp(positionAtLastPacket_, Engine::Vec3(moveTo.x, moveTo.y, 0.0f), Engine::Mathf::Clamp01(t)));
}

// Tests a point received from another peer: it must be finite and within the map's reach, or
// within kWorldLimit on both axes without a map. A refused point is reported with its sender, and
// the callers then drop the whole packet or call, not the point alone.
bool PlayerController::AcceptRemotePoint(Engine::Vec2 point, int32_t sender, const char* what) {
  const GameMap* map = ChosenMap();
  const bool usable = IsFinite(point) && (map ? map->IsWithinReach(point)
                                              : std::fabs(point.x) <= kWorldLimit && std::fabs(point.y) <= kWorldLimit);
  if (!usable) {
    Session(*this).ReportPeerFault(sender, std::string(what) + " (" + std::to_string(point.x) + ", " +
                                               std::to_string(point.y) + ") for " + object().name() +
                                               " is not finite or far outside the map");
  }
  return usable;
}

// Both halves must list the same values in the same order and types: position, aim, moving,
// falling, input. A value added to one half has to be added to the other, or packets will be
// refused as of another shape.
void PlayerController::OnSerializeState(StateStream& stream) {
  if (stream.isWriting()) {
    const Engine::Rigidbody2D* rg = body();
    const Engine::Vec3 position = transform().position();
    stream.SendNext(rg ? rg->position() : Engine::Vec2(position.x, position.y));
    stream.SendNext(mousePos);
    stream.SendNext(moving);
    stream.SendNext(isFalling);
    stream.SendNext(xInput);
    return;
  }
  // Read into locals first and stored after the last check, so a refused packet leaves the
  // previous state whole.
  Engine::Vec2 position(0.0f);
  Engine::Vec3 aim(0.0f);
  bool streamedMoving = false;
  bool streamedFalling = false;
  float streamedInput = 0.0f;
  if (!stream.ReceiveNext(position) || !stream.ReceiveNext(aim) || !stream.ReceiveNext(streamedMoving) ||
      !stream.ReceiveNext(streamedFalling) || !stream.ReceiveNext(streamedInput)) {
    Session(*this).ReportPeerFault(stream.sender(), "a state packet for " + object().name() + " of another shape");
    return;
  }
  // The finite test on the input is needed beside the range test: a comparison with NaN is false,
  // so NaN would pass the limit of 1. AcceptRemotePoint sees x and y alone, hence the test of the
  // aim's depth here.
  if (!std::isfinite(stream.timestamp()) || !std::isfinite(aim.z) || !std::isfinite(streamedInput) ||
      std::fabs(streamedInput) > 1.0f) {
    Session(*this).ReportPeerFault(stream.sender(), "a state packet for " + object().name() +
                                                        " with a timestamp, aim depth or input out of range");
    return;
  }
  if (!AcceptRemotePoint(position, stream.sender(), "streamed position") ||
      !AcceptRemotePoint(Engine::Vec2(aim), stream.sender(), "streamed aim")) {
    return;
  }
  moveTo = position;
  nMousePos = aim;
  moving = streamedMoving;
  isFalling = streamedFalling;
  xInput = streamedInput;
  curTime_ = 0.0;
  // The glide starts from where the copy stands now and not from the old target, so it does not
  // jump when a packet comes before the last glide has ended.
  positionAtLastPacket_ = transform().position();
  // Shifted before the new timestamp is stored; the other order would leave an interval of zero,
  // and Interpolate would put the copy at its target at once.
  lastPosTime_ = curPosTime_;
  curPosTime_ = stream.timestamp();
}

// --- Actions -------------------------------------------------------------------------------------------------

void PlayerController::Shoot(Engine::Vec3 curMousePos, Engine::Vec2 curPlayerPos) {
  const int32_t sender = view() ? view()->callSender() : 0;
  if (!std::isfinite(curMousePos.z) || !AcceptRemotePoint(Engine::Vec2(curMousePos), sender, "\"Shoot\" aim") ||
      !AcceptRemotePoint(curPlayerPos, sender, "\"Shoot\" position")) {
    return;
  }
  mousePos = curMousePos;
  // Set along with mousePos, or a copy's aim would drift back to the last streamed one.
  nMousePos = curMousePos;
  // Each peer puts the combatant where the call says it stood, so the shot starts from the same
  // place everywhere. Position and aim are taken over even when no weapon is held.
  if (Engine::Rigidbody2D* rg = body()) {
    rg->SetPosition(curPlayerPos);
  } else {
    transform().SetPosition({curPlayerPos.x, curPlayerPos.y, transform().position().z});
  }
  // Without this a copy would go on gliding to the older streamed position and leave the place it
  // fired from.
  moveTo = curPlayerPos;
  if (!curWeapon) return;
  curWeapon->Shoot();
  SetLookTrigger(transform(), "Fire");
}

void PlayerController::OwnerMeleeAttack() {
  // The gauge is tested and emptied on the controlling peer, which is also where it fills;
  // MeleeAttack on the other peers does not look at it.
  if (curMeleeAttackRate < 1.0f) return;
  if (NetworkView* netView = view()) netView->RPC(Protocol::kMeleeAttack, Net::RpcTarget::All);
  curMeleeAttackRate = 0.0f;
}

void PlayerController::MeleeAttack() {
  if (!meleeWeapon) return;
  meleeWeapon->Attack(IsMine(), *this);
  SetLookTrigger(transform(), "Melee");
}

void PlayerController::OwnerThrowGrenade() {
  // Checked and counted before the call goes out, so ThrowGrenade does not test the stock again on
  // any peer.
  if (curGrenadeCount < 1) return;
  --curGrenadeCount;
  if (NetworkView* netView = view()) netView->RPC(Protocol::kThrowGrenade, Net::RpcTarget::All);
}

void PlayerController::ThrowGrenade() {
  SoundEffects::PlayOnce(aus, throwGrenadeSFX);
  SetLookTrigger(transform(), "Throw");
  // The sound and the gesture above run on every peer. From here the controlling peer goes on
  // alone, because the grenade is created through the session, and one from each peer would mean
  // several grenades for one throw.
  if (!IsMine() || !grenadePoint || !weaponHandler || grenadeTemplate.empty()) return;
  const Engine::Vec3 from = grenadePoint->position();
  // Direction and strength both come from the gap between the weapon holder and the throw point: a
  // gap of (0.5, 0.2) with force 10 gives (5, 2). Moving grenadePoint in the template therefore
  // changes the throw.
  const Engine::Vec2 impulse =
      (Engine::Vec2(from.x, from.y) - Engine::Vec2(weaponHandler->position())) * grenadeThrowForce;
  Session(*this).Instantiate(grenadeTemplate, from, kNoRotation, {impulse, OwnName()});
}

void PlayerController::Jump() {
  if (isOnJumpPad || !movementController) return;
  if (!movementController->isGrounded || !movementController->allowJump) return;
  movementController->Jump();
  if (const CharacterData* character = CurrentCharacter()) SoundEffects::PlayAny(aus, character->jumpSFX);
  // MovementController::Jump schedules a JumpOff of its own; this one belongs to this component
  // and also starts the jump dust.
  Invoke("JumpOff", kEffectSeconds);
}

void PlayerController::JumpOff() {
  SetLookBool(transform(), "Jump", false);
  SetChildActive(transform(), CombatantLayout::kJumpDust, true);
  Invoke("JumpParticleOff", kEffectSeconds);
}

void PlayerController::JumpParticleOff() { SetChildActive(transform(), CombatantLayout::kJumpDust, false); }

void PlayerController::Land() {
  if (pooler) pooler->Spawn("LandDust", transform().position(), kNoRotation);
  SetLookTrigger(transform(), "Land");
  SetChildActive(transform(), CombatantLayout::kJumpDust, true);
  Invoke("JumpParticleOff", kEffectSeconds);
  if (const CharacterData* character = CurrentCharacter()) SoundEffects::PlayAny(aus, character->landingsSFX);
}

void PlayerController::Emote(int emote) {
  // The weak pointer is tested first, since curEmote is a raw pointer into the bubble and dangles
  // once the bubble is gone. While the cooldown runs, the emote is dropped and not queued.
  if (emoteObject_.expired() || !curEmote || curEmote->curCD() > 0.0f) return;
  curEmote->Show(emote);
  SetLookInteger(transform(), "EmoteId", emote);
  SetLookTrigger(transform(), "Emote");
}

// --- Sound ---------------------------------------------------------------------------------------------------

void PlayerController::PlaySound(const std::string& clip) {
  SoundEffects::PlayOnce(aus, clip);
}

void PlayerController::PlayRandomSound(const std::vector<std::string>& clips) {
  SoundEffects::PlayAny(aus, clips);
}

void PlayerController::SoundThrust(bool on) {
  // The handle doubles as the state, 0 meaning that no loop runs. StepTail calls this every frame,
  // so an unchanged state has to return here, or a new loop would start each frame while the
  // combatant rises.
  if (on == (thrustLoop_ != 0) || thrustSFX.empty()) return;
  // The loop itself follows "Sound": it is silent while sound is off and sounds again when it is back on.
  GameAudio& audio = static_cast<GameApplication&>(app()).gameAudio();
  if (on) {
    thrustLoop_ = audio.StartLoop(thrustSFX);
  } else {
    audio.StopLoop(thrustLoop_);
    thrustLoop_ = 0;
  }
}

}  // namespace Orvane
