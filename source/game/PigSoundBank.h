#pragma once

namespace Kelvane::Fizzgrove {

class AudioManager;

// The pig voices (sounds 56-86) and their variation groups (87-95, and the
// bounce group 307) that levels with pigs to pop or escape load at their start
// and unload at their end.
namespace PigSoundBank {

// Registers every voice and group not already held; a voice whose file cannot
// be played is skipped and its group lacks it.
void Load(AudioManager& _audio);
// Unloads the groups, then the voices.
void Unload(AudioManager& _audio);

} // namespace PigSoundBank
} // namespace Kelvane::Fizzgrove
