/*
 * Advances a clip's time, turns it into progress and passes that to Apply. Play resets the state
 * and runs a step of zero length, so the start is applied at once. Update then handles running
 * past either end according to the play mode, with CountRepeat deciding whether a repeating mode
 * goes on.
 */
#include "engine/Animation/Animation.h"

#include <cmath>

namespace Kelvane::Engine {

namespace {

float Clamp01(float _x)
{
    return _x < 0.0f ? 0.0f : (_x > 1.0f ? 1.0f : _x);
}

} // namespace

void Animation::Play(int32_t _mode)
{
    m_playMode = _mode;
    m_playing = true;
    m_reversed = false;
    m_time = 0.0f;
    m_counter = 0;
    m_progress = 0.0f;
    Update(0.0f);
}

bool Animation::CountRepeat()
{
    ++m_counter;
    // With a repeat count of 2 the first completion returns true and the second stops the clip; a
    // count of 0 never stops it.
    if (m_repeatCount >= 1 && m_counter >= m_repeatCount) {
        m_playing = false;
        return false;
    }
    return true;
}

void Animation::Update(float _dt)
{
    if (!m_playing)
        return;
    m_time += m_reversed ? -_dt : _dt;
    float p = 1.0f;
    if (std::fabs(m_duration) >= kMinDuration) {
        p = m_time / m_duration;
        // Landing exactly on the end does not count as passing it; the mode acts on a later step
        // that goes beyond.
        if (p > 1.0f) {
            switch (m_playMode) {
            case kPlayPingPongOnce:
            case kPlayPingPong:
                m_reversed = true;
                break;
            case kPlayLoop:
                // The overshoot is dropped.
                if (CountRepeat())
                    m_time = 0.0f;
                break;
            case kPlayOnce:
                m_playing = false;
                break;
            default:
                break;
            }
        } else if (p < 0.0f) {
            switch (m_playMode) {
            case kPlayOnce:
            case kPlayLoop:
                m_reversed = false;
                m_time = 0.0f;
                break;
            case kPlayPingPongOnce:
                m_playing = false;
                break;
            case kPlayPingPong:
                if (CountRepeat())
                    m_reversed = false;
                break;
            default:
                break;
            }
        }
    }
    // Clamping comes after the end handling, so a clip that stops past its end still applies
    // exactly 1.
    m_progress = Clamp01(p);
    Apply(m_progress);
}

void Animation::SetDuration(float _duration)
{
    m_duration = _duration;
    // Time is kept, so 1 s into a clip changed from 2 s to 4 s moves progress from 0.5 to 0.25.
    // Nothing is applied until the next Update.
    m_progress = std::fabs(_duration) < kMinDuration ? 1.0f : Clamp01(m_time / _duration);
}

} // namespace Kelvane::Engine
