/*
 * Moves a node along y at constant speed: MoveY fixes target and speed once, then Update, called
 * with each frame's milliseconds, takes a step and writes the new y to the node until the target
 * is reached.
 */
#include "source/map/WidgetAnimator.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

void WidgetAnimator::MoveY(float _target, float _durationMs)
{
    const Engine::NodeTransform* transform = m_node->GetTransform();
    const float start = transform ? transform->GetPosition().y : 0.0f;
    m_y = Value{start, _target, start == _target};
    // A slide of no duration takes one millisecond.
    m_ySpeed = std::fabs(_target - start) / (_durationMs > 1.0f ? _durationMs : 1.0f);
}

bool WidgetAnimator::Advance(Value& _value, float _step)
{
    if (_value.done)
        return false;
    const float left = _value.target - _value.current;
    // Landing exactly on the target ends the slide without overshoot. From 100 to 40 over 300 ms
    // the speed is 0.2, so a 16 ms frame moves 3.2 units and the 19th frame lands.
    if (std::fabs(left) <= _step) {
        _value.current = _value.target;
        _value.done = true;
    } else {
        _value.current += left > 0.0f ? _step : -_step;
    }
    return true;
}

void WidgetAnimator::Update(uint32_t _frameTime)
{
    if (Advance(m_y, float(_frameTime) * m_ySpeed))
        m_node->SetPositionY(m_y.current);
}

} // namespace Kelvane::Fizzgrove
