#pragma once
#include "engine/Animation/LinearValueAnimation.h"
#include "engine/Core/Vector.h"

namespace Kelvane::Engine {

class Node;

// A widget's way in or out: x and y animations from the node's position to a
// target; the other two are there for the widget and stay unset.
class NodeAnimator {
public:
    static constexpr int kAnimationCount = 4;

    NodeAnimator(Node* _target, float _duration) : m_target(_target), m_duration(_duration) {}

    // x and y start afresh from the node's local position (0 without a transform).
    void SetTarget(const Vec2& _to, EaseFunction _ease);
    // Every animation plays once from the start.
    void Reset();

    LinearValueAnimation<float>& GetAnimation(int _index) { return m_animations[_index]; }
    bool HasTarget() const { return m_targetSet; }

private:
    Node* m_target;
    bool m_targetSet = false;
    float m_duration;
    LinearValueAnimation<float> m_animations[kAnimationCount];
};

} // namespace Kelvane::Engine
