#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"
#include "source/gui/PulseNode.h"

#include <cstdint>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// The ring that throbs round the launcher's bubble while the shot it holds
// (kind 55) waits: switched on, it waits a moment, then pulses until switched
// off. Its owner advances it once per frame.
class CannonViewPimoPulse : public Engine::Node {
public:
    enum eState : int32_t { kOff, kWaiting, kPlaying };
    static constexpr uint32_t kRingTexture = 0x71691EDF;
    static constexpr uint32_t kWaitMs = 300;
    static constexpr uint32_t kPulseMs = 600;

    CannonViewPimoPulse();
    ~CannonViewPimoPulse() override;

    // On: waits, then plays. Off: hidden at rest at once. (Not the node's own SetActive.)
    void SetOn(bool _on);
    bool IsOn() const { return m_state != kOff; }
    int32_t GetState() const { return m_state; }
    void Advance(uint32_t _dtMs);
    float GetPulseScale() const { return m_pulse.GetScale(); }

private:
    Engine::SharedPtr<Engine::TextureDrawer> m_ring;
    PulseNode m_pulse;
    int32_t m_state = kOff;
    uint32_t m_waitedMs = 0;
};

} // namespace Kelvane::Fizzgrove
