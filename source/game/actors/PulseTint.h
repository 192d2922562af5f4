#pragma once
#include "engine/Core/Colour.h"
#include "source/gui/PulseNode.h"

namespace Kelvane::Fizzgrove {

// A pulse that also tints its node: over the first half of each pulse from the rest
// colour to the peak colour, back over the second half, in step with the scale. The
// pulses run without gaps. Deleting it leaves the node at rest colour and scale.
class PulseTint : public PulseNode {
public:
    explicit PulseTint(Engine::Node* _target) : PulseNode(_target), m_target(_target) {}
    ~PulseTint() override;

    void Start(int32_t _count, uint32_t _durationMs, const Engine::Colour& _from, const Engine::Colour& _to, bool _loop,
               float _fromScale, float _toScale);
    void Update(uint32_t _dtMs) override;
    void Restart(bool _loop) override;

    // The colour the pulse gives its node now.
    const Engine::Colour& GetColour() const { return m_colour; }

    // Every drawer of the node's tree takes the colour.
    static void Tint(Engine::Node& _node, const Engine::Colour& _colour);

private:
    using PulseNode::Start;

    Engine::Node* m_target;
    Engine::Colour m_fromColour{uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)};
    Engine::Colour m_toColour{uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)};
    Engine::Colour m_colour{uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)};
};

} // namespace Kelvane::Fizzgrove
