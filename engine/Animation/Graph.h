#pragma once
#include "engine/Animation/Bezier.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::UIFramework {

using Engine::Vec2;

// A value over a progress in [0, 1] through one of the UI eases, with the time
// a sequence step has spent on it.
template <typename T>
class Graph {
public:
    Graph(int32_t _easeId, float _duration) : m_easeId(_easeId), m_duration(_duration) {}
    virtual ~Graph() = default;
    // The progress is clamped to [0, 1] first.
    virtual T Evaluate(float _progress) const = 0;

    void Advance(float _dt) { m_elapsed += _dt; }
    // Elapsed over duration, not clamped.
    float GetProgress() const { return m_elapsed / m_duration; }
    int32_t GetEaseId() const { return m_easeId; }
    float GetDuration() const { return m_duration; }
    float GetElapsed() const { return m_elapsed; }

protected:
    // The eased progress of the table entry.
    float Ease(float _progress) const;

    int32_t m_easeId;
    float m_duration; // seconds
    float m_elapsed = 0.0f;
};

class FloatGraph : public Graph<float> {
public:
    FloatGraph(int32_t _easeId, float _duration, float _from, float _to)
        : Graph(_easeId, _duration), m_from(_from), m_delta(_to - _from)
    {
    }
    float Evaluate(float _progress) const override { return m_from + Ease(_progress) * m_delta; }

private:
    float m_from;
    float m_delta;
};

class Vector2Graph : public Graph<Vec2> {
public:
    Vector2Graph(int32_t _easeId, float _duration, const Vec2& _from, const Vec2& _to)
        : Graph(_easeId, _duration), m_from(_from), m_to(_to), m_delta(_to - _from)
    {
    }
    Vec2 Evaluate(float _progress) const override { return m_from + m_delta * Ease(_progress); }

protected:
    Vec2 m_from;
    Vec2 m_to;
    Vec2 m_delta;
};

// Follows a cubic Bezier from from to to that swings out to the right by a
// quarter of the screen width measured when it is made.
class KelvaneVec2BezierGraph : public Vector2Graph {
public:
    KelvaneVec2BezierGraph(int32_t _easeId, float _duration, const Vec2& _from, const Vec2& _to);
    Vec2 Evaluate(float _progress) const override;

private:
    Engine::Bezier2 m_curve;
};

} // namespace Kelvane::UIFramework
