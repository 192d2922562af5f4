#pragma once
#include "engine/Collections/Array.h"
#include "engine/Timeline/FlashAnimationRecords.h"

namespace Kelvane::Engine {

// One control point of a channel curve as stored: between points p and q the
// value is the cubic Bezier p.value, p.outControl, q.inControl, q.value over
// the time from p.time to q.time.
struct FlashCurvePoint {
    float value;
    float inControl;
    float outControl;
    float time;
};

// Curve points are walked in order, never searched by value: two never compare equal.
template <>
struct ElementEquality<FlashCurvePoint> {
    static bool Equal(const FlashCurvePoint&, const FlashCurvePoint&) { return false; }
};

using FlashCurve = Array<FlashCurvePoint>;

// Turns curves into linear key tracks with about one key per 20 units of travel,
// so playback never evaluates a curve. Curves hold at least one point.
//
// Every sample can become a key, so the curves of one animation share a budget
// of samples: far above what any real animation takes, it makes a damaged blob
// fail its load instead of baking millions of keys.
class ChannelBaker {
public:
    static constexpr float kKeySpacing = 20.0f;
    static constexpr uint32_t kSampleBudget = 1u << 18;

    // Both take their samples from _budget; false, with the track part-made, when
    // the curve needs more than is left.
    static bool BakeCurve(const FlashCurve& _curve, FlashChannelTrack& _track, uint32_t& _budget);
    // The x and y curves walked together by x's points and times, spaced by
    // path length; y holds at least as many points as x.
    static bool BakePath(const FlashCurve& _x, const FlashCurve& _y, FlashChannelTrack& _xTrack,
                         FlashChannelTrack& _yTrack, uint32_t& _budget);
};

} // namespace Kelvane::Engine
