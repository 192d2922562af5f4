/*
 * Sorts the quad calls of a draw list into groups that can share one GL draw. Gather cuts the list
 * at its barriers and hands each stretch of two or more calls to GatherSegment, which asks
 * FindGroup for an earlier group for each call and opens a new group when there is none. m_boxes
 * and m_next are indexed by a call's place in the stretch, and FindGroup reads them while they are
 * being filled, so a call's box is stored before its search.
 */
#include "engine/Graphics/DrawRuns.h"

#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kelvane::Engine {

namespace {

// Groups searched back and member boxes tested for one call: a frame of many small
// groups stays linear; a call that runs out of either starts a group of its own.
constexpr uint32_t kMaxGroupsSearched = 16;
constexpr uint32_t kMaxBoxTests = 64;

bool IsBarrier(const DrawCall& _call)
{
    return _call.IsNested() || _call.primitive == DrawCall::kPrimitiveIndexedTriangles;
}

// The box of a call's vertices in screen pixels: empty (overlapping nothing) without
// vertices, the whole plane when a coordinate is not a number.
DrawRuns::Box BoundsOf(const DrawCall& _call)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    DrawRuns::Box box{kInf, kInf, -kInf, -kInf};
    for (uint32_t v = 0; _call.positions != nullptr && v < _call.vertexCount; ++v) {
        const Vec2& p = _call.positions[v];
        // std::min and std::max would keep the old edge when given a NaN, so the vertex would drop
        // out of the box unnoticed. The infinite box makes the call overlap whatever it is tested
        // against instead.
        if (std::isnan(p.x) || std::isnan(p.y))
            return DrawRuns::Box{-kInf, -kInf, kInf, kInf};
        box = DrawRuns::Box{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    }
    return box;
}

// Touching edges count as overlapping: two quads sharing an edge keep their order.
bool Overlap(const DrawRuns::Box& _a, const DrawRuns::Box& _b)
{
    return _a.x0 <= _b.x1 && _b.x0 <= _a.x1 && _a.y0 <= _b.y1 && _b.y0 <= _a.y1;
}

} // namespace

void DrawRuns::Gather(DrawCall** _calls, uint32_t _count)
{
    uint32_t start = 0;
    // Runs one step past the end so that the last stretch is closed like one before a barrier.
    // With quads at 0, 1 and 3 and a barrier at 2, calls 0 and 1 are gathered and call 3, alone,
    // is left as it is.
    for (uint32_t i = 0; i <= _count; ++i) {
        if (i < _count && !IsBarrier(*_calls[i]))
            continue;
        if (i - start > 1)
            GatherSegment(_calls + start, i - start);
        start = i + 1;
    }
}

void DrawRuns::GatherSegment(DrawCall** _calls, uint32_t _count)
{
    m_original.Clear();
    m_boxes.Clear();
    m_next.Clear();
    m_groups.Clear();
    m_original.Grow(_count);
    m_boxes.Grow(_count);
    m_next.Grow(_count);
    for (uint32_t i = 0; i < _count; ++i) {
        const DrawCall& call = *_calls[i];
        m_original[i] = _calls[i];
        m_next[i] = kEnd;
        const Box box = BoundsOf(call);
        m_boxes[i] = box;
        const uint32_t quads = call.vertexCount >> 2;
        const uint32_t found = FindGroup(m_original.GetItems(), i);
        if (found == kEnd) {
            m_groups.Add(Group{i, i, quads, box});
            continue;
        }
        Group& group = m_groups[found];
        // Joining at the tail keeps the members in submission order, so calls that overlap within
        // one group still paint in the right order.
        m_next[group.last] = i;
        group.last = i;
        group.quads += quads;
        group.bounds = Box{std::min(group.bounds.x0, box.x0), std::min(group.bounds.y0, box.y0),
                           std::max(group.bounds.x1, box.x1), std::max(group.bounds.y1, box.y1)};
    }
    // Groups come out in the order of their first calls. For A1 B1 A2, where A2 can join A1 and is
    // clear of B1, the result is A1 A2 B1. The pointers come from m_original because _calls is
    // being overwritten.
    uint32_t out = 0;
    for (const Group& group : m_groups)
        for (uint32_t i = group.first; i != kEnd; i = m_next[i])
            _calls[out++] = m_original[i];
}

uint32_t DrawRuns::FindGroup(DrawCall** _calls, uint32_t _index) const
{
    const DrawCall& call = *_calls[_index];
    const Box& box = m_boxes[_index];
    const bool textured = Platform::IsTextured(call);
    const uint32_t quads = call.vertexCount >> 2;
    uint32_t tests = 0;
    const uint32_t groups = m_groups.GetCount();
    const uint32_t oldest = groups > kMaxGroupsSearched ? groups - kMaxGroupsSearched : 0;
    // Newest group first: with 20 groups, g runs from 19 down to 4. The test comes before the
    // decrement, so zero groups end the loop at once.
    for (uint32_t g = groups; g-- > oldest;) {
        const Group& group = m_groups[g];
        const DrawCall& first = *_calls[group.first];
        if (Platform::CanDrawTogether(first, call) && group.quads + quads <= Platform::kMaxRunQuads)
            return g;
        if (!textured && Platform::IsTextured(first))
            return kEnd;
        if (!Overlap(box, group.bounds))
            continue;
        if (++tests > kMaxBoxTests || OverlapsMembers(group, box))
            return kEnd;
    }
    return kEnd;
}

bool DrawRuns::OverlapsMembers(const Group& _group, const Box& _box) const
{
    for (uint32_t i = _group.first; i != kEnd; i = m_next[i])
        if (Overlap(m_boxes[i], _box))
            return true;
    return false;
}

} // namespace Kelvane::Engine
