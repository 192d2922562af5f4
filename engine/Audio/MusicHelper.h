#pragma once

#include "engine/Core/String.h"

#include <cstdint>

// The running application's music stream, reached through its CricketAppComponent.
// Every call does nothing (false, or 0) while the application has no such component.
namespace Kelvane::Engine::MusicHelper {

// Starts the Ogg Vorbis file with the loop count (0 once, -1 for ever); true when it started.
bool PlayMusicFile(const String& _path, int32_t _loopCount);
void StopMusic();
void PauseMusic();
void ResumeMusic();
// The music volume in 1/256 steps: 256 is full.
int32_t GetMusicVolume();
void SetMusicVolume(int32_t _volume);

} // namespace Kelvane::Engine::MusicHelper
