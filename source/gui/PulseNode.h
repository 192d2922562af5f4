#pragma once
#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// Makes a node throb: its uniform scale runs from the rest scale to the peak scale over
// the first half of each pulse and back over the second half, then rests for the gap.
// Advanced by its owner once per frame; deleting it leaves the node at rest scale.
class PulseNode {
public:
    explicit PulseNode(Engine::Node* _target) : m_target(_target) {}
    virtual ~PulseNode();
    PulseNode(const PulseNode&) = delete;
    PulseNode& operator=(const PulseNode&) = delete;

    // A random start begins somewhere inside the first pulse.
    virtual void Start(int32_t _count, uint32_t _durationMs, bool _loop, bool _randomStart, float _fromScale,
                       float _toScale);
    virtual void Update(uint32_t _dtMs);
    // Start again with the stored values, without a random start.
    virtual void Restart(bool _loop);
    // A pause of _gapMs after each pulse.
    void SetGap(uint32_t _gapMs) { m_gap = _gapMs; }
    // The old target goes back to rest scale; the pulse goes on with the new one (may be null).
    void SetTarget(Engine::Node* _target);
    Engine::Node* GetTarget() const { return m_target; }

    bool IsActive() const { return m_active; }
    float GetScale() const { return m_scale; }
    uint32_t GetElapsed() const { return m_elapsed; }
    uint32_t GetDuration() const { return m_duration; }
    int32_t GetPulseNumber() const { return m_pulseNumber; }

protected:
    Engine::Node* m_target;
    float m_fromScale = 1.0f;
    float m_toScale = 2.0f;
    float m_scale = 1.0f;
    int32_t m_count = 1;
    uint32_t m_duration = 1000;
    uint32_t m_elapsed = 0;
    int32_t m_pulseNumber = 0;
    uint32_t m_gap = 0;
    bool m_active = false;
    bool m_loop = false;
};

} // namespace Kelvane::Fizzgrove
