/*
 * Steps a node's uniform scale by elapsed time: Start resets the clock and Update advances it
 * until finished, both through Apply, which alone writes the scale and the finished flag.
 */
#include "source/game/hud/NodeScaleTween.h"

#include "engine/Scenegraph/Node.h"

namespace Kelvane::Fizzgrove {

NodeScaleTween::NodeScaleTween(Engine::Node* _node) : m_node(_node) {}

void NodeScaleTween::Start(uint32_t _durationMs, uint32_t _delayMs, float _from, float _to)
{
    m_durationMs = _durationMs;
    m_delayMs = _delayMs;
    m_elapsedMs = 0;
    m_from = _from;
    m_to = _to;
    m_finished = false;
    Apply();
}

void NodeScaleTween::Update(uint32_t _dtMs)
{
    if (m_finished)
        return;
    m_elapsedMs += _dtMs;
    Apply();
}

void NodeScaleTween::Apply()
{
    float t = 0.0f;
    // Tested first, so a zero duration never reaches the division below. With delay 100 and
    // duration 200, 150 ms elapsed gives 0.25.
    if (m_elapsedMs >= m_delayMs + m_durationMs)
        t = 1.0f;
    else if (m_elapsedMs > m_delayMs)
        t = float(m_elapsedMs - m_delayMs) / float(m_durationMs);
    m_value = m_from + (m_to - m_from) * t;
    m_node->SetScale(m_value);
    m_finished = t >= 1.0f;
}

} // namespace Kelvane::Fizzgrove
