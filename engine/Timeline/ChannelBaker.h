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

    bool operator==(const FlashCurvePoint&) const = default;
};

using FlashCurve = Array<FlashCurvePoint>;

// Turns curves into linear key tracks with about one key per 20 units of travel,
// so playback never evaluates a curve. Curves hold at least one point.
class ChannelBaker {
public:
    static constexpr float kKeySpacing = 20.0f;

    static void BakeCurve(const FlashCurve& _curve, FlashChannelTrack& _track);
    // The x and y curves walked together by x's points and times, spaced by
    // path length; y holds at least as many points as x.
    static void BakePath(const FlashCurve& _x, const FlashCurve& _y, FlashChannelTrack& _xTrack,
                         FlashChannelTrack& _yTrack);
};

} // namespace Kelvane::Engine
