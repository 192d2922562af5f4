#pragma once
#include "source/gui/IGameComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The launcher's stretch sound: it plays once when the pull passes a
// twentieth of its reach and is armed again when the pull falls back, the aim
// ends or the next frame comes.
class CannonAudio : public IGameComponent {
public:
    static constexpr int32_t kStretchSound = 298;

    void Update(uint32_t _dtMs) override;
    void OnAimStarted() { m_stretching = false; }
    // _pull: the launcher's shown pull.
    void OnPull(float _pull);
    void OnAimEnded() { m_armed = true; }

private:
    void PlayStretch();

    bool m_stretching = false;
    bool m_armed = true;
    uint32_t m_replayDelayMs = 0;
};

} // namespace Kelvane::Fizzgrove
