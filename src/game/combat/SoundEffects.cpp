/*
 * Gates combat audio on one stored preference, read afresh at each call, so a change counts from
 * the next sound on; Tell skips that check and passes the moment to the match's hook.
 */
#include "game/combat/SoundEffects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/match/GameManager.h"
#include "game/session/StoredKeys.h"

namespace Orvane::SoundEffects {

bool On(Engine::Application& app) { return app.prefs().GetInt(StoredKeys::kSound) == 1; }

void PlayOnce(Engine::AudioSource* source, const std::string& clip) {
  if (source && !clip.empty() && On(source->app())) source->PlayOneShot(clip);
}

std::string Pick(Engine::Application& app, const std::vector<std::string>& clips) {
  if (clips.empty()) return {};
  // For three clips the call is Range(0, 3), and the index must come back as 0, 1 or 2.
  return clips[static_cast<size_t>(app.random().Range(0, static_cast<int>(clips.size())))];
}

void PlayAny(Engine::AudioSource* source, const std::vector<std::string>& clips) {
  // Tested before Pick, so no random number is drawn when nothing would play.
  if (!source || clips.empty() || !On(source->app())) return;
  PlayOnce(source, Pick(source->app(), clips));
}

void PlayOwn(Engine::AudioSource* source) {
  if (source && !source->clip.empty() && On(source->app())) source->Play();
}

void Tell(CombatSound kind, const std::string& sound, Engine::Vec3 where) {
  if (const GameManager* gm = GameManager::instance()) gm->combat.Sound(kind, sound, where);
}

}  // namespace Orvane::SoundEffects
