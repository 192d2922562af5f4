/*
 * Advances the countdown and fires the expiry channel, using a flag on the stack to learn whether
 * a listener destroyed the timer.
 */
#include "engine/Core/Timer.h"

namespace Kelvane::Engine {

bool Timer::Update(float _frameTime)
{
    if (m_remaining > 0.0f) {
        m_remaining -= _frameTime;
        if (m_remaining > 0.0f) {
            m_expired = false;
            return false;
        }
        bool destroyed = false;
        bool* outer = m_destroyedDuringFiring;
        m_destroyedDuringFiring = &destroyed;
        m_expiryChannel.Fire();
        if (destroyed) {
            // No member may be touched now, and an enclosing firing must learn of it too.
            if (outer != nullptr)
                *outer = true;
            return true;
        }
        m_destroyedDuringFiring = outer;
        m_remaining = 0.0f;
    }
    m_expired = true;
    return true;
}

} // namespace Kelvane::Engine
