#pragma once
#include "engine/Collections/Array.h"

#include <cstdint>

namespace Kelvane::Engine {

struct DrawCall;

// Reorders a queue's calls so quad calls of one material stand side by side and the
// renderer draws each group as one GL draw: a call moves back to the latest earlier group
// it can draw with when its bounding box overlaps no call drawn between them, so
// whatever overlaps keeps its painter's order. A list's rows, which do not overlap one
// another, cost a GL draw per material instead of one per row. Nested queues and
// indexed triangles stay where they are and nothing moves across them; an untextured
// call moves across no textured one, since it draws with the blending the last textured
// call left. The arrays are kept from frame to frame.
class DrawRuns {
public:
    // Reorders _calls[0, _count) in place.
    void Gather(DrawCall** _calls, uint32_t _count);

    struct Box {
        float x0;
        float y0;
        float x1;
        float y1;

        bool operator==(const Box&) const = default;
    };

private:
    struct Group {
        uint32_t first; // index of its first call; members are chained through m_next
        uint32_t last;
        uint32_t quads;
        Box bounds;

        bool operator==(const Group&) const = default;
    };
    static constexpr uint32_t kEnd = 0xFFFFFFFF;

    void GatherSegment(DrawCall** _calls, uint32_t _count);
    // The latest group _index can join, or kEnd when a call between them is in its way.
    uint32_t FindGroup(DrawCall** _calls, uint32_t _index) const;
    bool OverlapsMembers(const Group& _group, const Box& _box) const;

    Array<DrawCall*> m_original;
    Array<Box> m_boxes;
    Array<uint32_t> m_next;
    Array<Group> m_groups;
};

} // namespace Kelvane::Engine
