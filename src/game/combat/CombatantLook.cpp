#include "game/combat/CombatantLook.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Object.h"
#include "game/combat/PlayerController.h"

namespace Orvane {

namespace {
constexpr const char* kWeaponSlot = "weapon";
constexpr const char* kMuzzleSlot = "muzzle";
}  // namespace

void CombatantLook::Awake() {
  auto* skeleton = object().GetComponent<Engine::SkeletonAnimation>();
  if (!skeleton) return;
  skeleton->AddPoseListener([this](Engine::Skeleton& pose) {
    if (!player || !player->curWeapon) return;
    // Slots are found once the rig is known (the state machine gives it after this component is set up).
    if (weaponSlot_ < 0) {
      weaponSlot_ = pose.data().FindSlot(kWeaponSlot);
      muzzleSlot_ = pose.data().FindSlot(kMuzzleSlot);
    }
    if (weaponSlot_ >= 0) pose.ShowAttachment(weaponSlot_, -1);
    if (muzzleSlot_ >= 0) pose.ShowAttachment(muzzleSlot_, -1);
  });
}

}  // namespace Orvane
