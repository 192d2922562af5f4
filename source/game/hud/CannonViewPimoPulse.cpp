/*
 * Drives one ring drawer through three states: SetOn arms or hides it, and Advance counts out the
 * wait, shows the ring and then feeds frame time to the pulse that scales it.
 */
#include "source/game/hud/CannonViewPimoPulse.h"

#include "engine/Drawers/TextureDrawer.h"

namespace Kelvane::Fizzgrove {

namespace {
constexpr float kRingArtScale = 4.0f;
constexpr float kPeakScale = 1.2f;
} // namespace

CannonViewPimoPulse::CannonViewPimoPulse()
    : m_ring(Engine::TextureDrawer::Create(kRingTexture, kRingArtScale, 0, -1, false)), m_pulse(m_ring.Get())
{
    SetName("CannonViewPimoPulse");
    AddChild(m_ring.Get());
    SetVisible(false);
}

CannonViewPimoPulse::~CannonViewPimoPulse()
{
    m_pulse.SetTarget(nullptr);
}

void CannonViewPimoPulse::SetOn(bool _on)
{
    if (!_on) {
        m_state = kOff;
        m_ring->SetScale(1.0f);
        SetVisible(false);
        return;
    }
    m_state = kWaiting;
    m_waitedMs = 0;
}

void CannonViewPimoPulse::Advance(uint32_t _dtMs)
{
    if (m_state == kWaiting) {
        m_waitedMs += _dtMs;
        // The frame that completes the wait only starts the pulse: time past 300 ms is dropped,
        // and the ring first moves on the next Advance.
        if (m_waitedMs < kWaitMs)
            return;
        m_state = kPlaying;
        SetVisible(true);
        m_pulse.Start(1, kPulseMs, true, false, 1.0f, kPeakScale);
        return;
    }
    if (m_state == kPlaying)
        m_pulse.Update(_dtMs);
}

} // namespace Kelvane::Fizzgrove
