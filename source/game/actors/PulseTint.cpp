/*
 * Turns the elapsed time of the base pulse into a colour and writes it over the node's whole
 * subtree. The base keeps the timing and the scale, so each update runs it first and then reads
 * its clock. Starting stores the two colours, and a restart reuses them with the base's stored
 * count, duration and scales.
 */
#include "source/game/actors/PulseTint.h"

#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/Node.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

PulseTint::~PulseTint()
{
    // The target must still exist here, because its whole subtree is written to.
    if (m_target != nullptr)
        Tint(*m_target, m_fromColour);
}

void PulseTint::Tint(Engine::Node& _node, const Engine::Colour& _colour)
{
    if (Engine::IsInstanceOf<Engine::ColouredQuad>(&_node))
        static_cast<Engine::ColouredQuad&>(_node).SetColour(_colour);
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        Tint(*child, _colour);
}

void PulseTint::Start(int32_t _count, uint32_t _durationMs, const Engine::Colour& _from, const Engine::Colour& _to,
                      bool _loop, float _fromScale, float _toScale)
{
    PulseNode::Start(_count, _durationMs, _loop, false, _fromScale, _toScale);
    m_fromColour = _from;
    m_toColour = _to;
}

void PulseTint::Restart(bool _loop)
{
    PulseNode::Start(m_count, m_duration, _loop, false, m_fromScale, m_toScale);
}

void PulseTint::Update(uint32_t _dtMs)
{
    if (!m_active)
        return;
    PulseNode::Update(_dtMs);
    // The base has just ended the last pulse, so the rest colour is set exactly instead of leaving
    // a part-way tint.
    if (!m_active) {
        m_colour = m_fromColour;
    } else {
        // With a 400 ms pulse and a channel going from 0 to 200, 100 ms gives p = 50 and the value
        // 100; at 300 ms the ends are swapped, p is 50 again and the value is 100 on the way back.
        const float half = float(m_duration) * 0.5f;
        const float e = float(m_elapsed);
        const bool rising = e < half;
        const Engine::Colour& s = rising ? m_fromColour : m_toColour;
        const Engine::Colour& t = rising ? m_toColour : m_fromColour;
        // A frame longer than a pulse would carry p past 100 and the bytes out of range.
        const float p = half > 0.0f ? std::clamp((rising ? e : e - half) / half * 100.0f, 0.0f, 100.0f) : 0.0f;
        const auto channel = [p](uint8_t _s, uint8_t _t) {
            return uint8_t(float(_s) + p * ((float(_t) - float(_s)) / 100.0f));
        };
        m_colour = Engine::Colour(channel(s.r, t.r), channel(s.g, t.g), channel(s.b, t.b), channel(s.a, t.a));
    }
    if (m_target != nullptr)
        Tint(*m_target, m_colour);
}

} // namespace Kelvane::Fizzgrove
