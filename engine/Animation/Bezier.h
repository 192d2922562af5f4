#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

float Lerp(float _a, float _b, float _t);

// Empties _out, then appends count values (2 when count < 3) of the cubic Bezier
// of p0..p3 at evenly spaced parameters from 0 to 1.
void SampleCubicBezier(uint32_t _count, Array<float>& _out, float _p0, float _p1, float _p2, float _p3);

// A cubic curve from start to end bent by two control points.
struct Bezier2 {
    Vec2 start;
    Vec2 end;
    Vec2 control1;
    Vec2 control2;

    Vec2 Evaluate(float _t) const;
    // Points at even parameters, about one per step of the control polygon
    // (squared lengths over the squared step), at least 2 and at most 65536.
    void Sample(Array<Vec2>& _out, float _step) const;
    // How many points Sample gives for the step.
    uint32_t SampleCount(float _step) const;
};

// An ease curve through control points: the y of their Bezier at t.
class Ease : public Object {
public:
    virtual float Evaluate(float _t) const = 0;
};

class BezierEase : public Ease {
public:
    BezierEase(const Vec2& _p0, const Vec2& _p1);
    BezierEase(const Vec2& _p0, const Vec2& _p1, const Vec2& _p2);
    float Evaluate(float _t) const override;

    // The three shared curves.
    static const SharedPtr<BezierEase>& Linear();
    static const SharedPtr<BezierEase>& EaseIn();
    static const SharedPtr<BezierEase>& EaseOut();

private:
    Array<Vec2> m_points;
};

template <typename... Points>
SharedPtr<BezierEase> MakeBezierEase(const Points&... _points)
{
    return SharedPtr<BezierEase>(new BezierEase(_points...));
}

} // namespace Kelvane::Engine
