/*
 * Evaluates and samples Bezier curves. Cubic serves both the scalar and the 2D sampling with fixed
 * four-point weights, while BezierEase handles any number of points through the general binomial
 * form. The ready-made easing curves are built once and shared.
 */
#include "engine/Animation/Bezier.h"

#include <cmath>

namespace Kelvane::Engine {

namespace {

template <typename T>
T Cubic(float _t, const T& _p0, const T& _p1, const T& _p2, const T& _p3)
{
    const float s = 1.0f - _t;
    return _p0 * (s * s * s) + _p1 * (3.0f * _t * s * s) + _p2 * (3.0f * _t * _t * s) + _p3 * (_t * _t * _t);
}

// Returns 1 for 0 and 1. Doubles hold values such as 13!, which no longer fits in 32 bits.
double Factorial(uint32_t _n)
{
    double r = 1.0;
    for (uint32_t i = 2; i <= _n; ++i)
        r *= i;
    return r;
}

} // namespace

float Lerp(float _a, float _b, float _t)
{
    return _a + (_b - _a) * _t;
}

void SampleCubicBezier(uint32_t _count, Array<float>& _out, float _p0, float _p1, float _p2, float _p3)
{
    // At least two samples, so the divisor n - 1 is never 0 and both end points are included.
    const uint32_t n = _count < 3 ? 2 : _count;
    _out.Clear();
    for (uint32_t k = 0; k < n; ++k)
        _out.Add(Cubic(float(k) / float(n - 1), _p0, _p1, _p2, _p3));
}

Vec2 Bezier2::Evaluate(float _t) const
{
    return Cubic(_t, start, control1, control2, end);
}

uint32_t Bezier2::SampleCount(float _step) const
{
    const float length = control1.DistanceSquared(start) + control2.DistanceSquared(control1)
        + end.DistanceSquared(control2);
    // The legs enter by their squares: legs of 3, 4 and 0 with step 1 give 25 samples, and halving
    // the step gives four times as many. A 0 / 0 here fails the comparison below and yields 2.
    const float count = length / (_step * _step);
    // Bounded so that a degenerate step cannot ask for an endless list.
    return count > 2.0f ? (count < 65536.0f ? uint32_t(count) : 65536u) : 2u;
}

void Bezier2::Sample(Array<Vec2>& _out, float _step) const
{
    const uint32_t n = SampleCount(_step);
    _out.Clear();
    for (uint32_t k = 0; k < n; ++k)
        _out.Add(Evaluate(float(k) / float(n - 1)));
}

BezierEase::BezierEase(const Vec2& _p0, const Vec2& _p1)
{
    m_points.Add(_p0);
    m_points.Add(_p1);
}

BezierEase::BezierEase(const Vec2& _p0, const Vec2& _p1, const Vec2& _p2) : BezierEase(_p0, _p1)
{
    m_points.Add(_p2);
}

// Sums the Bernstein terms over the y values alone; x plays no part, and _t is the curve
// parameter. For y values 0, 0, 1 this is t squared, so 0.5 gives 0.25.
float BezierEase::Evaluate(float _t) const
{
    const uint32_t n = m_points.GetCount();
    const double t = _t;
    double y = 0.0;
    for (uint32_t k = 0; k < n; ++k) {
        const double binomial = Factorial(n - 1) / (Factorial(k) * Factorial(n - 1 - k));
        y += binomial * std::pow(1.0 - t, double(n - 1 - k)) * std::pow(t, double(k)) * m_points[k].y;
    }
    return float(y);
}

// Built on the first call and shared by every caller, so a change to the curve would show
// everywhere.
const SharedPtr<BezierEase>& BezierEase::Linear()
{
    static const SharedPtr<BezierEase> s_curve = MakeBezierEase(Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));
    return s_curve;
}

const SharedPtr<BezierEase>& BezierEase::EaseIn()
{
    static const SharedPtr<BezierEase> s_curve = MakeBezierEase(Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f));
    return s_curve;
}

// The y values 0, 1, 1 rise fast first: 0.5 gives 0.75.
const SharedPtr<BezierEase>& BezierEase::EaseOut()
{
    static const SharedPtr<BezierEase> s_curve = MakeBezierEase(Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f));
    return s_curve;
}

} // namespace Kelvane::Engine
