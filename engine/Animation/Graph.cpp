/*
 * Turns a step's progress into a value by clamping it, easing it through the UI table and, for the
 * Bezier graph, using the result as the curve parameter.
 */
#include "engine/Animation/Graph.h"

#include "engine/Animation/Ease.h"
#include "engine/Core/Platform.h"

namespace Kelvane::UIFramework {

template <typename T>
float Graph<T>::Ease(float _progress) const
{
    const float t = _progress < 0.0f ? 0.0f : (_progress > 1.0f ? 1.0f : _progress);
    return UIEase(m_easeId)(t);
}

// Ease is defined in this source file, so other value types need their own instantiation here to
// link.
template class Graph<float>;
template class Graph<Vec2>;

KelvaneVec2BezierGraph::KelvaneVec2BezierGraph(int32_t _easeId, float _duration, const Vec2& _from, const Vec2& _to)
    : Vector2Graph(_easeId, _duration, _from, _to)
{
    const float width = float(Engine::GetScreenWidth());
    m_curve = {_from, _to, _from + Vec2(width * 0.25f, 0.0f), _to + Vec2(width * 0.125f, 0.0f)};
}

Vec2 KelvaneVec2BezierGraph::Evaluate(float _progress) const
{
    return m_curve.Evaluate(Ease(_progress));
}

} // namespace Kelvane::UIFramework
