/*
 * Plays one sound each time the reported pull rises past a threshold, using one flag for being
 * past it and another for being allowed to play.
 */
#include "source/game/base/CannonAudio.h"

#include "source/audio/AudioManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kStretchPull = 0.05f;

} // namespace

void CannonAudio::OnPull(float _pull)
{
    // Further moves past the threshold do nothing, since m_stretching stays set until the pull
    // drops or a new aim starts.
    if (!m_stretching && _pull >= kStretchPull) {
        m_stretching = true;
        PlayStretch();
    } else if (m_stretching && _pull < kStretchPull) {
        m_stretching = false;
        m_armed = true;
    }
}

void CannonAudio::PlayStretch()
{
    if (!m_armed)
        return;
    m_armed = false;
    m_replayDelayMs = 0;
    AudioManager::GetInstance().PlaySound(kStretchSound);
}

void CannonAudio::Update(uint32_t _dtMs)
{
    if (_dtMs >= m_replayDelayMs)
        m_armed = true;
    m_replayDelayMs = m_replayDelayMs > _dtMs ? m_replayDelayMs - _dtMs : 0;
}

} // namespace Kelvane::Fizzgrove
