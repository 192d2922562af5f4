/*
 * Poses a skeleton from an animation at a given time. Each timeline is sampled into four values
 * and the key in force, and the result is blended into the bone or slot it targets. Blending
 * starts from what the skeleton holds at that moment, so the order of calls matters: a later
 * animation at full alpha replaces what an earlier one set for the same property.
 */
#include "platform/skeletal/Animation.h"

#include "platform/skeletal/Skeleton.h"
#include "platform/skeletal/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace {

// The values at _time: the first key's before it, the last key's after it, else interpolated.
const spTimelineKey& Sample(const spTimeline& _timeline, float _time, float _values[4])
{
    const std::vector<spTimelineKey>& keys = _timeline.keys;
    // Finds the first key later than _time, so a key exactly at _time already counts as reached.
    auto next = std::upper_bound(keys.begin(), keys.end(), _time,
                                 [](float _t, const spTimelineKey& _key) { return _t < _key.time; });
    // Before the first key there is no earlier one to step back to; front() relies on the timeline
    // having at least one key.
    const spTimelineKey& key = next == keys.begin() ? keys.front() : *(next - 1);
    std::copy(key.values, key.values + 4, _values);
    if (next != keys.begin() && next != keys.end() && !key.stepped)
    {
        // The divisor is above 0 because key.time <= _time < next->time. With keys at 1 s and 3 s,
        // time 1.5 gives 0.25, so a value going from 10 to 20 becomes 12.5.
        const float fraction = (_time - key.time) / (next->time - key.time);
        for (int i = 0; i < 4; ++i)
            _values[i] += (next->values[i] - key.values[i]) * fraction;
    }
    return key;
}

// Value 10, target 30 and alpha 0.25 give 15; alpha 1 lands on the target.
void Blend(float& _value, float _target, float _alpha)
{
    _value += (_target - _value) * _alpha;
}

} // namespace

void spAnimation_apply(const spAnimation* _animation, spSkeleton* _skeleton, float _time, bool _loop, float _alpha)
{
    // Written as a negation so that a NaN alpha is turned away too.
    if (_animation == nullptr || _skeleton == nullptr || !(_alpha > 0.0f))
        return;
    const float duration = _animation->duration;
    float time = std::isfinite(_time) ? std::max(_time, 0.0f) : 0.0f;
    // With a duration of 2, time 5 becomes 1 when looping and 2 when not; exactly 2 wraps to 0. A
    // zero duration skips fmod, which would return NaN.
    time = _loop && duration > 0.0f ? std::fmod(time, duration) : std::min(time, duration);
    _alpha = std::min(_alpha, 1.0f);

    for (const spTimeline& timeline : _animation->timelines)
    {
        // An animation of other data may name bones or slots this skeleton lacks.
        const bool ofSlot = timeline.kind == SP_TIMELINE_COLOUR || timeline.kind == SP_TIMELINE_ATTACHMENT;
        // The kind decides whether target counts slots or bones, so it is checked against the
        // matching list.
        if (timeline.target >= static_cast<int>(ofSlot ? _skeleton->slots.size() : _skeleton->bones.size()))
            continue;
        float values[4];
        const spTimelineKey& key = Sample(timeline, time, values);
        if (ofSlot)
        {
            spSlot& slot = _skeleton->slots[timeline.target];
            if (timeline.kind == SP_TIMELINE_ATTACHMENT)
            {
                // An attachment cannot be partly shown, so it is switched whole and _alpha plays
                // no part.
                spSlot_setAttachment(&slot, key.attachmentName.empty()
                                                ? nullptr
                                                : spSkeleton_getAttachmentForSlotIndex(_skeleton, timeline.target,
                                                                                       key.attachmentName.c_str()));
                continue;
            }
            // Colours are absolute, unlike the bone values below, which build on the setup pose.
            Blend(slot.colour.r, values[0], _alpha);
            Blend(slot.colour.g, values[1], _alpha);
            Blend(slot.colour.b, values[2], _alpha);
            Blend(slot.colour.a, values[3], _alpha);
            continue;
        }
        spBone& bone = _skeleton->bones[timeline.target];
        // Targets are built from the setup pose and not from the bone's current value, otherwise
        // offsets would pile up from frame to frame.
        const spBoneData& setup = *bone.data;
        switch (timeline.kind)
        {
        case SP_TIMELINE_ROTATE:
            Blend(bone.rotation, setup.rotation + values[0], _alpha);
            break;
        case SP_TIMELINE_TRANSLATE:
            Blend(bone.x, setup.x + values[0], _alpha);
            Blend(bone.y, setup.y + values[1], _alpha);
            break;
        case SP_TIMELINE_SCALE:
            // A setup scale of 2 with a key of 0.5 gives a target of 1.
            Blend(bone.scaleX, setup.scaleX * values[0], _alpha);
            Blend(bone.scaleY, setup.scaleY * values[1], _alpha);
            break;
        default:
            break;
        }
    }
}
