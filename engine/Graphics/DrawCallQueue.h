#pragma once
#include "engine/Collections/Array.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawRuns.h"

#include <cstdint>

namespace Kelvane::Engine {

// Clip rectangle in screen pixels; x0 = 0x7FFF means none of its own.
struct ClipRect {
    static constexpr int16_t kNone = 0x7FFF;
    int16_t x0;
    int16_t y0;
    int16_t x1;
    int16_t y1;
};

// The frame's draw calls, flushed to GL once the tree has rendered. Nodes add to
// the current queue; the application's queue is current unless a scroll pane
// swaps in its own while its children draw.
class DrawCallQueue {
public:
    static constexpr int32_t kSubmissionOrder = 0;
    static constexpr int32_t kDepthOrder = 1;

    explicit DrawCallQueue(int32_t _order = kSubmissionOrder);
    DrawCallQueue(const DrawCallQueue&) = delete;
    DrawCallQueue& operator=(const DrawCallQueue&) = delete;

    static DrawCallQueue* GetCurrent();
    static void SetCurrent(DrawCallQueue* _queue);

    // Draws every call in the queue's order, under its clip rectangle when it has
    // one, then empties the queue (the records' storage stays for the next frame).
    // Quad calls of one material join across others they do not overlap.
    void Flush();

    void SetClipRect(const ClipRect& _clip) { m_clip = _clip; }
    bool HasClip() const { return m_clip.x0 != ClipRect::kNone; }
    uint32_t GetCount() const { return m_calls.GetCount(); }
    DrawCall& operator[](uint32_t _index) { return m_calls[_index]; }

    DrawCall* AddCall();
    void RemoveLastCall();

private:
    int32_t m_order;
    ClipRect m_clip;
    Array<DrawCall> m_calls;
    Array<DrawCall*> m_sorted;
    Array<DrawCall*> m_pending;
    DrawRuns m_runs;
};

} // namespace Kelvane::Engine
