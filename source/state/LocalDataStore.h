#pragma once

namespace Kelvane::Fizzgrove {

// The device-local settings of the game. So far the player's two audio switches, both
// on until the player turns them off; they are not saved yet. Main thread only.
class LocalDataStore {
public:
    static LocalDataStore& GetInstance();

    bool IsSoundOn() const { return m_isSoundOn; }
    bool IsMusicOn() const { return m_isMusicOn; }
    // Stores the switch and tells the audio manager at once.
    void SetSoundOn(bool _on);
    // Stores the switch; the audio manager follows at its next update.
    void SetMusicOn(bool _on) { m_isMusicOn = _on; }

private:
    bool m_isSoundOn = true;
    bool m_isMusicOn = true;
};

} // namespace Kelvane::Fizzgrove
