#pragma once

#include "engine/Audio/IAudioClip.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {
class ByteArray;
}

namespace Kelvane::Fizzgrove {

// One WAVE sound effect: its file's samples in one OpenAL buffer, filled when it first plays,
// played by one source on a free sound channel. Playing it while it still sounds restarts that
// source.
class AudioClip : public IAudioClip {
    KELVANE_CLASS(AudioClip, IAudioClip)

public:
    // Where Play reads the player's sound-effects switch ("isSoundOn"); the game's
    // settings install it. Without one, effects play.
    using SoundSwitch = bool (*)();
    static void SetSoundSwitch(SoundSwitch _isSoundOn);

    // Loads "<name>.wav". A missing, unreadable or unplayable file, or no audio
    // output, leaves the clip not ready, with the reason logged.
    AudioClip(const Engine::String& _name, int32_t _rate, int32_t _volume);
    ~AudioClip() override;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    int Play(bool _once) override;
    bool IsReady() const override { return m_bReady; }

    // The channel of the last play, -1 when none.
    int GetChannel() const { return m_Channel; }

private:
    // Reads and checks the file, then hands its samples to _use; false with the reason logged.
    template <typename Use>
    bool ReadWave(Use _use) const;
    // Checks the file's bytes, then hands its samples to _use; false with the reason logged.
    template <typename Use>
    bool CheckWave(const Engine::ByteArray& _data, Use _use) const;
    // Fills a new buffer from the file's samples and sets the source up; false with the reason
    // logged.
    bool Upload();

    Engine::String m_Path;

    int m_Channel = -1;
    int32_t m_Rate = 0;
    int32_t m_Volume;
    bool m_bReady = false;
    bool m_bHoldsDevice = true;
    uint32_t m_Buffer = 0;
    uint32_t m_Source = 0;
};

} // namespace Kelvane::Fizzgrove
