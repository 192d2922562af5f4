#pragma once
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"

#include <GLES2/gl2.h>

#include <cstdint>

// The frame's draw calls flushed to GL and finished; the GL draws they made.
inline uint32_t FlushFrame(Kelvane::Engine::DrawCallQueue& _queue)
{
    Kelvane::Engine::Platform::BeginFrame();
    Kelvane::Engine::Platform::Clear(true, false);
    Kelvane::Engine::Platform::ResetDrawStats();
    _queue.Flush();
    const uint32_t draws = Kelvane::Engine::Platform::GetDrawStats().draws;
    Kelvane::Engine::DrawCall::ResetScratch();
    glFinish();
    return draws;
}
