#pragma once
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"

#include <GLES2/gl2.h>

#include <cstdint>

// A GL frame begun: the view cleared and the frame's draw statistics started again, so
// what a scroll pane flushes while the tree renders is counted in.
inline void BeginGLFrame()
{
    Kelvane::Engine::Platform::BeginFrame();
    Kelvane::Engine::Platform::Clear(true, false);
    Kelvane::Engine::Platform::ResetDrawStats();
}

// The draw calls left in _queue flushed to GL and finished; what the frame drew since
// BeginGLFrame.
inline Kelvane::Engine::Platform::DrawStats FinishGLFrame(Kelvane::Engine::DrawCallQueue& _queue)
{
    _queue.Flush();
    const Kelvane::Engine::Platform::DrawStats drawn = Kelvane::Engine::Platform::GetDrawStats();
    Kelvane::Engine::DrawCall::ResetScratch();
    glFinish();
    return drawn;
}

// The frame's draw calls flushed to GL and finished; the GL draws they made.
inline uint32_t FlushFrame(Kelvane::Engine::DrawCallQueue& _queue)
{
    BeginGLFrame();
    return FinishGLFrame(_queue).draws;
}
