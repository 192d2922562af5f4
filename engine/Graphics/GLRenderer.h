#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Host {
class GLView;
struct SafeAreaInsets;
}

namespace Kelvane::Engine {
struct DrawCall;
}

// The OpenGL ES 2 layer: the one shader program, the vertex and index buffers,
// the cached GL state, the frame start, clear, clipping, the two draw routines
// and the present. Main thread only: the thread that owns the GL context.
namespace Kelvane::Engine::Platform {

// One vertex as GL reads it: 20 bytes, tightly packed.
struct GLVertex {
    float x;
    float y;
    Colour colour;
    float u;
    float v;
};
static_assert(sizeof(GLVertex) == 20);

// The staging array every draw is copied from: 49,152 vertices.
constexpr uint32_t kStagingVertices = 49152;
// Quads of one draw that fit the staging array (six vertices a quad).
constexpr uint32_t kMaxRunQuads = kStagingVertices / 6;

// The view the renderer draws into and presents; the host layer hands it over
// before the window is made.
void SetGLView(Host::GLView* _view);

// On the first call: stores the view's size as the screen size, builds the
// program from the bundle's "Shader.vsh" and "Shader.fsh" (fatal when they do
// not compile), the buffers and the projection. Later calls give the same view; null
// when no view was handed over.
Host::GLView* InitialiseGraphics();
Host::GLView* GetScreen();
void ShutdownGraphics();
bool IsGraphicsInitialised();
// The view's safe-area insets in view points, left, top, right, bottom; all 0 without a view.
Host::SafeAreaInsets GetSafeAreaInsets();

// Per frame: BeginFrame, Clear, the tree walk, the flush, ResetScratch, Present.
void BeginFrame();
void Clear(bool _colour, bool _depth);
void Present();

Colour GetClearColour();
void SetClearColour(const Colour& _colour);
// The current clip rectangle packed x0, y0, x1, y1 from the low end; all 0 is none.
uint64_t GetScissor();
// Clamped to the view; a rectangle of no width and no height switches clipping off.
void SetScissor(int16_t _x0, int16_t _y0, int16_t _x1, int16_t _y1);
void SetScissor(uint64_t _packed);
void SetViewport(int32_t _x, int32_t _y, int32_t _width, int32_t _height);

// Quads of four consecutive vertices (top-left, top-right, bottom-left, bottom-right) as
// two triangles each: V0 V1 V2 V2 V1 V3 V4 V5 V6 V6 V5 V7 ...
void DrawQuads(DrawCall& _call);
// A material with a texture and texture coordinates; an untextured call draws with the
// blending the last textured one left.
bool IsTextured(const DrawCall& _call);
// Quad calls that share one material (and being textured or not) draw as one GL draw:
// the board's many sprites of one atlas cost one GL draw.
bool CanDrawTogether(const DrawCall& _first, const DrawCall& _next);
// The first call with the calls after it that can draw together with it, as one
// draw while it fits the staging array; the number of calls drawn.
uint32_t DrawQuadRun(DrawCall* const* _calls, uint32_t _count);
void DrawIndexedTriangles(DrawCall& _call);

// What the frame drew, reset at the frame start.
struct DrawStats {
    uint32_t draws;        // GL draw calls issued
    uint32_t vertices;     // vertices sent
    uint32_t lastVertices; // vertices of the last draw
    uint32_t calls;        // draw-call records flushed, from every queue
};
const DrawStats& GetDrawStats();
void ResetDrawStats();
// A queue flushed _count draw-call records: a frame's scroll panes flush the application's
// queue and their own before it ends, so the frame's count is kept here, not in a queue.
void CountFlushedCalls(uint32_t _count);
// The staging array as the last draw left it.
const GLVertex* GetStagedVertices();
// A texture was bound outside the cache (an upload) or deleted.
void ForgetBoundTexture();

// A window's frames draw only the pixels where their draws differ from the last frame's: over
// the last frame in the view where its present keeps the frame, else in a target of their own
// copied to it. Between the frame start and Present the draws are held. On in a window, off
// offscreen (tests read every frame's draws back).
void SetHoldsFrames(bool _holds);
bool HoldsFrames();
// Draws what the frame holds so far, and the rest of it whole: something it draws with is about
// to change or go.
void DrawHeldDraws();
// The texture _name is about to be uploaded or deleted: draws held with it are drawn first, and
// later frames count its draws as changed.
void NoteTextureChange(uint32_t _name);

} // namespace Kelvane::Engine::Platform
