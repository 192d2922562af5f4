#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The in-level HUD with its sections and meters. Least form: the settings
// panel, pause and the bottom section's rainbow hint; the level creates and
// deletes it.
class LevelHud {
public:
    // The pause handling's frame, also while the level is paused.
    void UpdateSettings(uint32_t /*_dtMs*/) {}
    // The paused look, with the game's music silenced.
    void Pause() {}
    // Whether play may go on.
    bool Resume() { return true; }
    void CloseSettings() {}
    void OpenSettings() {}
    // The bottom section's controls, off once the level is lost.
    void DisableControls() { m_controlsDisabled = true; }
    bool AreControlsDisabled() const { return m_controlsDisabled; }
    // The bottom section hints the rainbow boost after a run of misses.
    void SetRainbowHint(bool _on) { m_rainbowHint = _on; }
    bool IsRainbowHintOn() const { return m_rainbowHint; }

private:
    bool m_controlsDisabled = false;
    bool m_rainbowHint = false;
};

} // namespace Kelvane::Fizzgrove
