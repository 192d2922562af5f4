#pragma once

namespace Kelvane::Host {

// Where the GL view draws: a window or an offscreen buffer, with the OpenGL ES 2 context that
// draws into it. The frame buffer is always GL's default one (name 0).
class GLSurface
{
public:
    virtual ~GLSurface() = default;

    virtual bool MakeCurrent() = 0;
    // Shows the frame drawn since the last swap.
    virtual void SwapBuffers() = 0;
    // Shows the pixels from _x, _y (down from the top left) _width by _height of the frame, where
    // the frame is kept and the rest of the window already shows it; the whole frame elsewhere.
    virtual void SwapRegion(int /*_x*/, int /*_y*/, int /*_width*/, int /*_height*/) { SwapBuffers(); }
    // Whether the frame shown stays in the colour buffer through SwapBuffers, so that the next
    // frame may be drawn over it where it changed; false where a swap may leave it undefined.
    virtual bool KeepsFrame() const = 0;
    // The drawable size in pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Pixels per window point (1 offscreen; 2 on a doubled display).
    virtual float GetContentScale() const = 0;
    // An extension entry point of the context, null when it has none.
    virtual void* GetProcAddress(const char* _name) const = 0;
    virtual bool IsHeadless() const = 0;
};

} // namespace Kelvane::Host
