#pragma once
// The combat's sound effects: every one plays only while the stored "Sound" is 1.
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "game/combat/CombatHooks.h"

namespace Engine {
class Application;
class AudioSource;
}  // namespace Engine

namespace Orvane::SoundEffects {

/// Whether the stored preference "Sound" is 1.
bool On(Engine::Application& app);
/// Plays `clip` once on `source`; nothing without a source, for an empty name, or with the sound off.
void PlayOnce(Engine::AudioSource* source, const std::string& clip);
/// One of `clips`, picked uniformly at random; empty for an empty list.
std::string Pick(Engine::Application& app, const std::vector<std::string>& clips);
/// Plays one of `clips`, picked uniformly at random, once on `source`; nothing for an empty list.
void PlayAny(Engine::AudioSource* source, const std::vector<std::string>& clips);
/// Plays the source's own clip from its start.
void PlayOwn(Engine::AudioSource* source);
/// Tells the current match's audio hook of a sound moment (nothing outside a match).
void Tell(CombatSound kind, const std::string& sound, Engine::Vec3 where);

}  // namespace Orvane::SoundEffects
