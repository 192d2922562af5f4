#pragma once

#include <string>
#include <vector>

struct spSkeleton;

enum spTimelineKind
{
    SP_TIMELINE_ROTATE,      // degrees added to the bone's setup rotation
    SP_TIMELINE_TRANSLATE,   // x, y added to the bone's setup position
    SP_TIMELINE_SCALE,       // factors of the bone's setup scale
    SP_TIMELINE_COLOUR,      // the slot's colour
    SP_TIMELINE_ATTACHMENT,  // the slot's attachment by name, empty for none
};

// One key: its time, up to four values, and whether the value holds until the next key.
struct spTimelineKey
{
    float time = 0.0f;
    float values[4] = {};
    bool stepped = false;
    std::string attachmentName;
};

// The keys of one property of one bone or slot (target is the bone or slot index).
struct spTimeline
{
    spTimelineKind kind = SP_TIMELINE_ROTATE;
    int target = 0;
    std::vector<spTimelineKey> keys; // at least one, times rising
};

struct spAnimation
{
    std::string name;
    float duration = 0.0f;
    std::vector<spTimeline> timelines;
};

// Poses the skeleton at _time (wrapped into the animation when _loop, else held at its end):
// every keyed value moves from its current value towards the animation's by _alpha (0 to 1);
// attachment keys apply whenever _alpha is above 0.
void spAnimation_apply(const spAnimation* _animation, spSkeleton* _skeleton, float _time, bool _loop, float _alpha);
