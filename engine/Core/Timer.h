#pragma once
#include "engine/Core/EventChannel.h"

namespace Kelvane::Engine {

// Countdown in milliseconds, advanced with the frame time; its expiry channel
// fires once, on the update that brings it to zero or below.
class Timer {
public:
    Timer() = default;
    ~Timer()
    {
        if (m_destroyedDuringFiring != nullptr)
            *m_destroyedDuringFiring = true;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Start(float _milliseconds)
    {
        m_remaining = _milliseconds;
        m_expired = _milliseconds == 0.0f;
    }
    // Stops without firing.
    void Stop()
    {
        m_remaining = 0.0f;
        m_expired = true;
    }
    float GetTime() const { return m_remaining; }
    bool IsExpired() const { return m_expired; }
    // True once expired (on every later update too). Listeners run while the
    // remaining time still holds its last, non-positive value.
    bool Update(float _frameTime);
    EventChannel& GetExpiryChannel() { return m_expiryChannel; }

private:
    float m_remaining = 0.0f;
    bool m_expired = true;
    EventChannel m_expiryChannel;
    // Set while the expiry fires, so that a listener may destroy the timer's owner.
    bool* m_destroyedDuringFiring = nullptr;
};

} // namespace Kelvane::Engine
