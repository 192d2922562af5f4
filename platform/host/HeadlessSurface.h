#pragma once

#include "platform/host/GLSurface.h"

#include <EGL/egl.h>

#include <memory>
#include <string>

namespace Kelvane::Host {

// An offscreen OpenGL ES 2 context over EGL: a pbuffer on a display of EGL's device platform (no
// display server, no GPU needed; Mesa lists its software renderer as a device of its own).
class HeadlessSurface : public GLSurface
{
public:
    // Null with the reason in _error when EGL cannot give a context and pbuffer of that size.
    static std::unique_ptr<HeadlessSurface> Create(int _width, int _height, std::string& _error);
    ~HeadlessSurface() override;

    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    bool MakeCurrent() override;
    void SwapBuffers() override;
    // A pbuffer has one colour buffer, which a swap leaves as it is.
    bool KeepsFrame() const override { return true; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    float GetContentScale() const override { return 1.0f; }
    void* GetProcAddress(const char* _name) const override;
    bool IsHeadless() const override { return true; }

private:
    HeadlessSurface() = default;

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
    int m_width = 0;
    int m_height = 0;
};

} // namespace Kelvane::Host
