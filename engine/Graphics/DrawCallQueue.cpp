/*
 * Holds the draw records of one queue and draws them in the order they were added or by depth.
 * Drawers reach the current queue through DrawCall::Add; Flush then lists pointers to the records,
 * sorts them if asked, draws them under the queue's clip and empties the queue. A nested call
 * flushes another queue from within this one.
 */
#include "engine/Graphics/DrawCallQueue.h"

#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/MergeSorter.h"

namespace Kelvane::Engine {

namespace {

DrawCallQueue* s_current = nullptr;

// Ascending depth; equal depths by material address, so calls of one material stay together.
class DepthSorter : public MergeSorter<DrawCall*> {
public:
    // Depth 16 comes before depth 32 whatever the materials; the address decides between equal
    // depths alone.
    int32_t Compare(DrawCall* const& _a, DrawCall* const& _b) const override
    {
        if (_a->depth != _b->depth)
            return _a->depth < _b->depth ? -1 : 1;
        if (_a->material == _b->material)
            return 0;
        return reinterpret_cast<uintptr_t>(_a->material) < reinterpret_cast<uintptr_t>(_b->material) ? -1 : 1;
    }
};

} // namespace

DrawCallQueue::DrawCallQueue(int32_t _order)
    : m_order(_order), m_clip{ClipRect::kNone, 0, 0, 0}, m_calls(128)
{
}

DrawCallQueue* DrawCallQueue::GetCurrent()
{
    return s_current;
}

void DrawCallQueue::SetCurrent(DrawCallQueue* _queue)
{
    s_current = _queue;
}

DrawCall* DrawCallQueue::AddCall()
{
    m_calls.Grow(1);
    return &m_calls[m_calls.GetCount() - 1];
}

void DrawCallQueue::RemoveLastCall()
{
    if (m_calls.GetCount() > 0)
        m_calls.RemoveAt(m_calls.GetCount() - 1);
}

void DrawCallQueue::Flush()
{
    const uint32_t n = m_calls.GetCount();
    if (n == 0)
        return;
    Platform::CountFlushedCalls(n);
    uint64_t outerClip = 0;
    const bool clipped = HasClip();
    if (clipped) {
        // The outer scissor is saved because this flush may be nested, and the enclosing queue's
        // remaining calls still need it.
        outerClip = Platform::GetScissor();
        Platform::SetScissor(m_clip.x0, m_clip.y0, m_clip.x1, m_clip.y1);
    }
    Array<DrawCall*>* order = nullptr;
    if (m_order == kSubmissionOrder || m_order == kDepthOrder) {
        for (uint32_t i = 0; i < n; ++i)
            m_pending.Add(&m_calls[i]);
        order = &m_pending;
    }
    if (m_order == kDepthOrder && n > 1) {
        m_sorted.Grow(n);
        // The last index is inclusive, hence n - 1. The drawing below reads m_pending, with
        // m_sorted as the sort's second buffer.
        DepthSorter().Sort(m_pending.GetItems(), m_sorted.GetItems(), 0, int32_t(n) - 1);
    }
    if (order != nullptr) {
        m_runs.Gather(order->GetItems(), n);
        DrawCall* const* calls = order->GetItems();
        for (uint32_t i = 0; i < n;) {
            DrawCall& call = *calls[i];
            if (call.IsNested() || call.primitive == DrawCall::kPrimitiveIndexedTriangles) {
                DrawCall::Render(call);
                ++i;
            } else {
                // A run may take several quad calls at once; the result is how many to step over.
                i += Platform::DrawQuadRun(calls + i, n - i);
            }
        }
    }
    if (clipped)
        Platform::SetScissor(outerClip);
    m_calls.Clear();
    m_sorted.Clear();
    m_pending.Clear();
}

} // namespace Kelvane::Engine
