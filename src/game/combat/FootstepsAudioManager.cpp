/*
 * Plays a character's footstep sounds on "Step" events, which reach Step by two ways: the method
 * registered by name in Awake, and the skeleton listener added in Start.
 */
#include "game/combat/FootstepsAudioManager.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/prefs/Prefs.h"
#include "game/combat/PlayerController.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace {
constexpr const char* kStepEvent = "Step";
}  // namespace

void FootstepsAudioManager::Awake() { RegisterMethod(kStepEvent, &FootstepsAudioManager::Step); }

void FootstepsAudioManager::Start() {
  auto* skeleton = object().GetComponent<Engine::SkeletonAnimation>();
  if (!skeleton) return;
  listener_ = skeleton->AddListener([this](const Engine::AnimationNotice& notice) {
    if (notice.kind == Engine::AnimationNotice::Kind::Event && notice.event && notice.event->name == kStepEvent) {
      Step();
    }
  });
}

void FootstepsAudioManager::OnDestroy() {
  // 0 means that no listener was added, as when Start found no skeleton.
  if (listener_ == 0) return;
  if (auto* skeleton = object().GetComponent<Engine::SkeletonAnimation>()) skeleton->RemoveListener(listener_);
  listener_ = 0;
}

void FootstepsAudioManager::Step() {
  // These checks come before the count, so a muted or dead player's steps do not advance it.
  if (!player || player->isDead || !player->aus || app().prefs().GetInt(StoredKeys::kSound) != 1) return;
  const CharacterData* character = player->CurrentCharacter();
  // An empty list must stop here, as the remainder below would divide by zero. With two sounds,
  // steps 0, 1 and 2 play sounds 0, 1 and 0.
  if (!character || character->footstepSFX.empty()) return;
  // Steps alternate feet rather than draw lots: a run sounds even, and the application's sequence stays its own.
  const size_t foot = static_cast<size_t>(steps_++) % character->footstepSFX.size();
  player->aus->PlayOneShot(character->footstepSFX[foot]);
}

}  // namespace Orvane
