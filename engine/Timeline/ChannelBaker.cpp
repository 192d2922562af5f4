/*
 * Replaces Bezier segments with linear keys placed by distance travelled. Both bakers write the
 * first point as a key, then for each further point charge the sample budget, sample the segment,
 * total its travel and walk the samples again to emit keys. The travel since the last key runs on
 * from one segment to the next, while the share used for timing restarts with each. The caller
 * hands the same budget to successive calls.
 */
#include "engine/Timeline/ChannelBaker.h"

#include "engine/Animation/Bezier.h"

#include <cmath>

namespace Kelvane::Engine {

namespace {

void AddKey(FlashChannelTrack& _track, float _time, float _value)
{
    _track.times.Add(_time);
    _track.values.Add(_value);
}

// The segment's share of its time span after _covered of its _total travel;
// a segment that does not move keys at its start.
float KeyTime(const FlashCurvePoint& _from, const FlashCurvePoint& _to, float _covered, float _total)
{
    // Time is shared out by travel: from 1.0 to 3.0, 15 units covered of 60 give 1.5. The test
    // also keeps a zero total out of the division.
    return _total > 0.0f ? Lerp(_from.time, _to.time, _covered / _total) : _from.time;
}

// Takes _count samples from the budget; false when fewer are left.
bool Take(uint32_t& _budget, uint32_t _count)
{
    // Comparing first keeps the unsigned subtraction from wrapping, and a refusal leaves the
    // budget untouched.
    if (_count > _budget)
        return false;
    _budget -= _count;
    return true;
}

} // namespace

bool ChannelBaker::BakeCurve(const FlashCurve& _curve, FlashChannelTrack& _track, uint32_t& _budget)
{
    constexpr uint32_t kSegmentSamples = 10;
    AddKey(_track, _curve[0].time, _curve[0].value);
    Array<float> samples(kSegmentSamples);
    float sum = 0.0f;
    for (uint32_t i = 1; i < _curve.GetCount(); ++i) {
        if (!Take(_budget, kSegmentSamples))
            return false;
        const FlashCurvePoint& a = _curve[i - 1];
        const FlashCurvePoint& b = _curve[i];
        SampleCubicBezier(kSegmentSamples, samples, a.value, a.outControl, b.inControl, b.value);
        // KeyTime needs the whole travel of the segment, so it is summed in a pass of its own
        // before any key is made.
        float total = 0.0f;
        for (uint32_t j = 1; j < samples.GetCount(); ++j)
            total += std::fabs(samples[j] - samples[j - 1]);
        float covered = 0.0f;
        bool added = false;
        for (uint32_t j = 1; j < samples.GetCount(); ++j) {
            const float d = std::fabs(samples[j] - samples[j - 1]);
            sum += d;
            covered += d;
            if (sum >= kKeySpacing) {
                AddKey(_track, KeyTime(a, b, covered, total), samples[j]);
                // Only one spacing is taken off, so the excess counts towards the next key: steps
                // of 12 reach 24, key and leave 4, then reach 28, key and leave 8.
                sum -= kKeySpacing;
                added = true;
            }
        }
        // Every segment ends on a key at its own end time, so short or motionless segments keep
        // their timing.
        if (!added || _track.times[_track.times.GetCount() - 1] != b.time)
            AddKey(_track, b.time, samples[samples.GetCount() - 1]);
    }
    return true;
}

bool ChannelBaker::BakePath(const FlashCurve& _x, const FlashCurve& _y, FlashChannelTrack& _xTrack,
                            FlashChannelTrack& _yTrack, uint32_t& _budget)
{
    AddKey(_xTrack, _x[0].time, _x[0].value);
    AddKey(_yTrack, _y[0].time, _y[0].value);
    Array<Vec2> samples;
    float sum = 0.0f;
    for (uint32_t i = 1; i < _x.GetCount(); ++i) {
        const FlashCurvePoint& ax = _x[i - 1];
        const FlashCurvePoint& bx = _x[i];
        // Bezier2 takes both end points before the two controls, unlike the call in BakeCurve,
        // which passes them in curve order.
        const Bezier2 segment{Vec2(ax.value, _y[i - 1].value), Vec2(bx.value, _y[i].value),
                              Vec2(ax.outControl, _y[i - 1].outControl), Vec2(bx.inControl, _y[i].inControl)};
        // The sample count depends on the segment here, so it is charged before Sample produces
        // anything.
        if (!Take(_budget, segment.SampleCount(kKeySpacing)))
            return false;
        segment.Sample(samples, kKeySpacing);
        float total = 0.0f;
        for (uint32_t j = 1; j < samples.GetCount(); ++j)
            total += samples[j].Distance(samples[j - 1]);
        float covered = 0.0f;
        bool added = false;
        for (uint32_t j = 1; j < samples.GetCount(); ++j) {
            const float d = samples[j].Distance(samples[j - 1]);
            sum += d;
            covered += d;
            if (sum >= kKeySpacing) {
                const float time = KeyTime(ax, bx, covered, total);
                AddKey(_xTrack, time, samples[j].x);
                AddKey(_yTrack, time, samples[j].y);
                sum -= kKeySpacing;
                added = true;
            }
        }
        // Both tracks receive their keys in pairs with equal times, so looking at the x track
        // settles it for y as well.
        if (!added || _xTrack.times[_xTrack.times.GetCount() - 1] != bx.time) {
            const Vec2& last = samples[samples.GetCount() - 1];
            AddKey(_xTrack, bx.time, last.x);
            AddKey(_yTrack, bx.time, last.y);
        }
    }
    return true;
}

} // namespace Kelvane::Engine
