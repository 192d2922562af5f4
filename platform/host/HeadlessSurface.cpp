#include "platform/host/HeadlessSurface.h"

#include "platform/host/GLExtensions.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>

namespace Kelvane::Host {

namespace {

std::string EglFailure(const char* _what)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", _what, static_cast<unsigned>(eglGetError()));
    return text;
}

// A display of the device platform, the first device EGL lists that initialises (Mesa lists its
// software renderer last). Its handle is ours alone: the web engine opens the surfaceless display
// during its first view's set-up and terminates it, which would take a context on that display
// with it once the context is no longer current. Opened once and kept for the process, as it
// is never terminated (see the destructor).
EGLDisplay OpenDeviceDisplay(const char* _clientExtensions)
{
    static EGLDisplay s_display = EGL_NO_DISPLAY;
    if (s_display != EGL_NO_DISPLAY && eglInitialize(s_display, nullptr, nullptr) == EGL_TRUE)
        return s_display;
    if (!HasExtension(_clientExtensions, "EGL_EXT_device_enumeration")
        || !HasExtension(_clientExtensions, "EGL_EXT_platform_device"))
        return EGL_NO_DISPLAY;
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto getPlatformDisplay
        = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (queryDevices == nullptr || getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    constexpr EGLint kMostDevices = 16;
    EGLDeviceEXT devices[kMostDevices];
    EGLint deviceCount = 0;
    if (queryDevices(kMostDevices, devices, &deviceCount) != EGL_TRUE)
        return EGL_NO_DISPLAY;
    for (EGLint i = 0; i < deviceCount; ++i) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE) {
            s_display = display;
            return display;
        }
    }
    return EGL_NO_DISPLAY;
}

// An initialised display, or none. Without the device platform, Mesa's surfaceless platform
// needs no display server either; the default display (chosen by EGL_PLATFORM) is the last resort.
EGLDisplay OpenDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions != nullptr) {
        if (EGLDisplay display = OpenDeviceDisplay(clientExtensions); display != EGL_NO_DISPLAY)
            return display;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") && getPlatformDisplay != nullptr) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE)
                return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE)
        return display;
    return EGL_NO_DISPLAY;
}

} // namespace

std::unique_ptr<HeadlessSurface> HeadlessSurface::Create(int _width, int _height, std::string& _error)
{
    if (_width <= 0 || _height <= 0)
    {
        _error = "offscreen view size must be positive";
        return nullptr;
    }
    std::unique_ptr<HeadlessSurface> surface(new HeadlessSurface());
    surface->m_display = OpenDisplay();
    if (surface->m_display == EGL_NO_DISPLAY)
    {
        _error = EglFailure("eglInitialize of every display for offscreen rendering");
        return nullptr;
    }

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig(surface->m_display, configAttributes, &config, 1, &configCount) != EGL_TRUE
        || configCount == 0)
    {
        _error = "no EGL configuration with an RGBA8 pbuffer for OpenGL ES 2";
        return nullptr;
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
    {
        _error = EglFailure("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    surface->m_context = eglCreateContext(surface->m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (surface->m_context == EGL_NO_CONTEXT)
    {
        _error = EglFailure("eglCreateContext(OpenGL ES 2)");
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, _width, EGL_HEIGHT, _height, EGL_NONE};
    surface->m_surface = eglCreatePbufferSurface(surface->m_display, config, surfaceAttributes);
    if (surface->m_surface == EGL_NO_SURFACE)
    {
        _error = EglFailure("eglCreatePbufferSurface");
        return nullptr;
    }
    surface->m_width = _width;
    surface->m_height = _height;
    if (!surface->MakeCurrent())
    {
        _error = EglFailure("eglMakeCurrent");
        return nullptr;
    }
    return surface;
}

HeadlessSurface::~HeadlessSurface()
{
    if (m_display == EGL_NO_DISPLAY)
        return;
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface != EGL_NO_SURFACE)
        eglDestroySurface(m_display, m_surface);
    if (m_context != EGL_NO_CONTEXT)
        eglDestroyContext(m_display, m_context);
    // The display stays initialised: terminating it unloads the driver, which leaves its caches
    // behind, and a shared one under anyone else's feet.
}

bool HeadlessSurface::MakeCurrent()
{
    // Asked every frame: binding again what is bound would cost a flush.
    if (eglGetCurrentContext() == m_context && eglGetCurrentSurface(EGL_DRAW) == m_surface)
        return true;
    return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
}

void HeadlessSurface::SwapBuffers()
{
    // A pbuffer has one buffer and its swap neither flushes nor waits, as a window's does: without
    // the wait, the software renderer's threads fall frames behind and each frame queued holds
    // its own copy of the commands and vertex data (tens of megabytes).
    glFinish();
    eglSwapBuffers(m_display, m_surface);
}

void* HeadlessSurface::GetProcAddress(const char* _name) const
{
    return reinterpret_cast<void*>(eglGetProcAddress(_name));
}

} // namespace Kelvane::Host
