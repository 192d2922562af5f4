#pragma once

#include "engine/Collections/Array.h"
#include "source/audio/AudioManager.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The voice set of one bird, guest bird or boss in the audio manager. Every character
// fills the same role slots (ids 0-55, aim 28, hit 29, lose 31, win 36 and so on) with its
// own files, so views play a role by one fixed id whoever is on screen; the sets share those
// ids, so the previous character's set must be gone before the next one is made.
class CharacterAudio {
public:
    // Registers the voices, role groups and power-shot effect of the character (1-18;
    // 15 to 17 take Karro's set, any other number none), each id listed even when its
    // file could not be registered.
    explicit CharacterAudio(int32_t _characterNumber);
    // Unloads every listed id.
    virtual ~CharacterAudio();
    CharacterAudio(const CharacterAudio&) = delete;
    CharacterAudio& operator=(const CharacterAudio&) = delete;

    // In registration order: clips, groups, then the power-shot effect.
    const Engine::Array<SoundFx>& GetSoundIds() const { return m_soundIds; }

private:
    Engine::Array<SoundFx> m_soundIds;
};

} // namespace Kelvane::Fizzgrove
