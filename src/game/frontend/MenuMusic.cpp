/*
 * Plays the track when the component starts and stops the music when it is destroyed.
 */
#include "game/frontend/MenuMusic.h"

#include "game/session/GameAudio.h"

namespace Orvane {

void MenuMusic::Start() { GameAudio::Current().PlayMusic(track); }

void MenuMusic::OnDestroy() { GameAudio::Current().StopMusic(); }

}  // namespace Orvane
