/*
 * Moves a node along a repeated path around its rest position, driven by elapsed milliseconds.
 * Start sets the run and resets its clock; Update advances the clock, counts cycles and writes the
 * position. The rest position is read once, in the constructor, so a position other code sets
 * later is overwritten by the next active Update and by the destructor.
 */
#include "source/game/ShakeNode.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"

namespace Kelvane::Fizzgrove {

namespace {

// from + (to - from) x progress, as a percentage like the rest of the tweens.
Engine::Vec3 Lerp(const Engine::Vec3& _from, const Engine::Vec3& _to, float _progress)
{
    const float percent = _progress * 100.0f;
    return Engine::Vec3(_from.x + (_to.x - _from.x) / 100.0f * percent,
                        _from.y + (_to.y - _from.y) / 100.0f * percent,
                        _from.z + (_to.z - _from.z) / 100.0f * percent);
}

} // namespace

ShakeNode::ShakeNode(Engine::Node* _target) : m_target(_target)
{
    if (m_target != nullptr && m_target->GetTransform() != nullptr)
        m_restPosition = m_target->GetTransform()->GetPosition();
}

ShakeNode::~ShakeNode()
{
    if (m_target != nullptr)
        m_target->SetPosition(m_restPosition);
}

void ShakeNode::Start(uint32_t _repeats, uint32_t _periodMs, bool _loop, const Engine::Vec3& _offset)
{
    m_repeats = _repeats;
    m_period = _periodMs;
    m_loop = _loop;
    m_offset = _offset;
    m_elapsed = 0;
    m_cycle = 1;
    m_active = true;
}

void ShakeNode::Restart(bool _loop)
{
    // Before any Start this uses the field defaults: one cycle of 1000 ms with offset (1, 0, 0).
    Start(m_repeats, m_period, _loop, m_offset);
}

void ShakeNode::Update(uint32_t _dtMs)
{
    if (!m_active)
        return;
    m_elapsed += _dtMs;
    if (m_elapsed >= m_period) {
        // The surplus carries over to keep the rhythm: with a period of 1000, 990 + 20 leaves 10
        // ms in the next cycle. Cycles count from 1, so with 3 repeats the run ends when the
        // counter reaches 4.
        m_elapsed -= m_period;
        ++m_cycle;
        if (m_cycle > m_repeats && !m_loop)
            m_active = false;
    }
    if (m_active) {
        const float half = float(m_period) * 0.5f;
        const float quarter = half * 0.5f;
        const float t = float(m_elapsed);
        const Engine::Vec3 out(m_restPosition.x + m_offset.x, m_restPosition.y + m_offset.y,
                               m_restPosition.z + m_offset.z);
        const Engine::Vec3 back(m_restPosition.x - m_offset.x, m_restPosition.y - m_offset.y,
                                m_restPosition.z - m_offset.z);
        // With a period of 1000 the legs start at 0, 250, 500 and 750. At exactly 250 the second
        // test fails and the third leg applies with progress (250 - 500) / 250 = -1, which is
        // again the +offset point.
        if (t < quarter)
            m_position = Lerp(m_restPosition, out, t / quarter);
        else if (quarter < t && t < half)
            m_position = Lerp(out, m_restPosition, (t - quarter) / quarter);
        else if (t < half + quarter)
            m_position = Lerp(m_restPosition, back, (t - half) / quarter);
        else
            m_position = Lerp(back, m_restPosition, (t - half - quarter) / quarter);
    } else {
        m_position = m_restPosition;
    }
    if (m_target != nullptr)
        m_target->SetPosition(m_position);
}

} // namespace Kelvane::Fizzgrove
