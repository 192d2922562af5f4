#pragma once
#include "engine/Animation/Animation.h"
#include "engine/Animation/Bezier.h"
#include "engine/Animation/Ease.h"

namespace Kelvane::Engine {

// A clip that holds the value it last applied.
template <typename T>
class ValueAnimation : public Animation {
public:
    const T& GetValue() const { return m_value; }

protected:
    T m_value{};
};

// From one value to another through an ease of the engine's table.
template <typename T>
class LinearValueAnimation : public ValueAnimation<T> {
public:
    using LerpFunction = T (*)(T _a, T _b, float _t);

    LinearValueAnimation() = default;
    LinearValueAnimation(T _from, T _to, EaseFunction _ease) : m_from(_from), m_to(_to), m_ease(_ease) {}

    void Apply(float _progress) override { this->m_value = m_lerp(m_from, m_to, m_ease(_progress, 0.0f, 1.0f)); }

    void SetRange(T _from, T _to)
    {
        m_from = _from;
        m_to = _to;
    }
    void SetEase(EaseFunction _ease) { m_ease = _ease; }
    void SetLerp(LerpFunction _lerp) { m_lerp = _lerp; }

private:
    T m_from{};
    T m_to{};
    LerpFunction m_lerp = Lerp;
    EaseFunction m_ease = EaseById(0);
};

} // namespace Kelvane::Engine
