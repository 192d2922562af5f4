/*
 * Prepares x and y animations from a node's current position to a target; SetTarget fills them in
 * and Reset then starts playback.
 */
#include "engine/Animation/NodeAnimator.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"

namespace Kelvane::Engine {

void NodeAnimator::SetTarget(const Vec2& _to, EaseFunction _ease)
{
    const NodeTransform* transform = m_target != nullptr ? m_target->GetTransform() : nullptr;
    const Vec3 from = transform != nullptr ? transform->GetPosition() : Vec3(0.0f, 0.0f, 0.0f);
    const float ends[2][2] = {{from.x, _to.x}, {from.y, _to.y}};
    for (int i = 0; i < 2; ++i) {
        // The assignment replaces the whole animation, so the duration has to be set again after
        // it, not before.
        m_animations[i] = LinearValueAnimation<float>(ends[i][0], ends[i][1], _ease);
        m_animations[i].SetDuration(m_duration);
    }
    m_targetSet = true;
}

void NodeAnimator::Reset()
{
    for (LinearValueAnimation<float>& animation : m_animations)
        animation.Play(kPlayOnce);
}

} // namespace Kelvane::Engine
