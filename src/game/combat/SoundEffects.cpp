#include "game/combat/SoundEffects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/session/StoredKeys.h"

namespace Orvane::SoundEffects {

bool On(Engine::Application& app) { return app.prefs().GetInt(StoredKeys::kSound) == 1; }

void PlayOnce(Engine::AudioSource* source, const std::string& clip) {
  if (source && !clip.empty() && On(source->app())) source->PlayOneShot(clip);
}

void PlayAny(Engine::AudioSource* source, const std::vector<std::string>& clips) {
  if (!source || clips.empty() || !On(source->app())) return;
  PlayOnce(source, clips[static_cast<size_t>(source->app().random().Range(0, static_cast<int>(clips.size())))]);
}

void PlayOwn(Engine::AudioSource* source) {
  if (source && !source->clip.empty() && On(source->app())) source->Play();
}

}  // namespace Orvane::SoundEffects
