#pragma once
// The combat's sound effects: every one plays only while the stored "Sound" is 1.
#include <string>
#include <vector>

namespace Engine {
class Application;
class AudioSource;
}  // namespace Engine

namespace Orvane::SoundEffects {

/// Whether the stored preference "Sound" is 1.
bool On(Engine::Application& app);
/// Plays `clip` once on `source`; nothing without a source, for an empty name, or with the sound off.
void PlayOnce(Engine::AudioSource* source, const std::string& clip);
/// Plays one of `clips`, picked uniformly at random, once on `source`; nothing for an empty list.
void PlayAny(Engine::AudioSource* source, const std::vector<std::string>& clips);
/// Plays the source's own clip from its start.
void PlayOwn(Engine::AudioSource* source);

}  // namespace Orvane::SoundEffects
