#include "platform/host/WindowSurface.h"

#include "platform/host/GLExtensions.h"

#include <EGL/egl.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace Kelvane::Host {

namespace {

std::string SdlFailure(const char* _what)
{
    return std::string(_what) + " failed: " + SDL_GetError();
}

using CurrentContextQuery = void* (*)();
using ExtensionsQuery = const char* (*)(Display*, int);
using RendererQuery = int (*)(int, unsigned int*);
constexpr int kRendererAccelerated = 0x8186; // GLX_RENDERER_ACCELERATED_MESA

// A GLX function from the GLX library SDL loaded; null where SDL runs on EGL and none is loaded.
void* GlxFunction(const char* _name)
{
    for (const char* library : {"libGLX.so.0", "libGL.so.1"})
    {
        void* found = nullptr;
        if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD))
        {
            found = dlsym(handle, _name);
            dlclose(handle);
        }
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// GLX's current context query. Looked up once, at the first bind, after SDL made its context.
CurrentContextQuery GlxCurrentContext()
{
    static const auto query = reinterpret_cast<CurrentContextQuery>(GlxFunction("glXGetCurrentContext"));
    return query;
}

// Whether this thread's GL binding, as the driver knows it, is _context: SDL's context is a GLX
// one on X11 and an EGL one elsewhere. GLX is asked first: each query passes the GL dispatcher's
// fork check, a system call, and it runs every frame.
bool DriverHasCurrent(SDL_GLContext _context)
{
    const CurrentContextQuery glx = GlxCurrentContext();
    if (glx != nullptr && glx() == _context)
        return true;
    return eglGetCurrentContext() == static_cast<EGLContext>(_context);
}

} // namespace

std::unique_ptr<WindowSurface> WindowSurface::Create(const std::string& _title, int _width, int _height,
                                                     std::string& _error)
{
    if (_width <= 0 || _height <= 0)
    {
        _error = "window size must be positive";
        return nullptr;
    }
    // On X11 the ES context comes from GLX: without a GPU, Mesa's GLX hands each frame to the X
    // server in shared memory, where its EGL writes the whole frame down the socket at every
    // swap. SDL falls back to EGL where GLX offers no ES context. Touches arrive as finger
    // events and the mouse as mouse events, never one dressed as the other.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    std::unique_ptr<WindowSurface> surface(new WindowSurface());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        _error = SdlFailure("SDL video start-up");
        return nullptr;
    }
    surface->m_videoStarted = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    surface->m_window = SDL_CreateWindow(_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _width,
                                         _height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (surface->m_window == nullptr)
    {
        _error = SdlFailure("SDL window creation");
        return nullptr;
    }
    surface->m_context = SDL_GL_CreateContext(surface->m_window);
    if (surface->m_context == nullptr)
    {
        _error = SdlFailure("OpenGL ES 2 context creation");
        return nullptr;
    }
    if (!surface->MakeCurrent())
    {
        _error = SdlFailure("making the OpenGL ES context current");
        return nullptr;
    }
    // Swaps wait for the display's refresh where the driver allows; the display link paces anyway.
    SDL_GL_SetSwapInterval(1);
    surface->FindCopyPresent();

    SDL_GL_GetDrawableSize(surface->m_window, &surface->m_width, &surface->m_height);
    int pointsWide = 0;
    SDL_GetWindowSize(surface->m_window, &pointsWide, nullptr);
    surface->m_contentScale = pointsWide > 0 ? static_cast<float>(surface->m_width) / pointsWide : 1.0f;
    return surface;
}

WindowSurface::~WindowSurface()
{
    if (m_context != nullptr)
    {
        if (SDL_GL_GetCurrentContext() == m_context)
            SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window != nullptr)
        SDL_DestroyWindow(m_window);
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowSurface::MakeCurrent()
{
    return Bind(m_window, m_context);
}

bool WindowSurface::RestoreCurrent()
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    return window == nullptr || context == nullptr || Bind(window, context);
}

bool WindowSurface::Bind(SDL_Window* _window, SDL_GLContext _context)
{
    // SDL notes which context it made current and skips a call that asks for it again, but GTK's
    // and WebKit's GL may have bound their own (or none) on this thread since: the driver knows.
    const bool noted = SDL_GL_GetCurrentWindow() == _window && SDL_GL_GetCurrentContext() == _context;
    if (noted && DriverHasCurrent(_context))
        return true;
    if (noted)
        SDL_GL_MakeCurrent(_window, nullptr);
    return SDL_GL_MakeCurrent(_window, _context) == 0;
}

void WindowSurface::FindCopyPresent()
{
    // Mesa's GLX on a software renderer copies the back buffer to the window at a swap, but a swap
    // may leave the back buffer undefined: its copy of a part of the back buffer does the same work
    // and keeps it, so that the renderer can draw each frame over the last one in place instead of
    // in a frame-sized buffer of its own. A GPU's swap may exchange buffers and pace itself; it
    // stays a swap.
    const CurrentContextQuery current = GlxCurrentContext();
    const auto extensionsQuery = reinterpret_cast<ExtensionsQuery>(GlxFunction("glXQueryExtensionsString"));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (current == nullptr || current() != m_context || extensionsQuery == nullptr
        || SDL_GetWindowWMInfo(m_window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const char* extensions = extensionsQuery(display, DefaultScreen(display));
    if (extensions == nullptr || !HasExtension(extensions, "GLX_MESA_copy_sub_buffer")
        || !HasExtension(extensions, "GLX_MESA_query_renderer"))
        return;
    // Looked up only once the extensions are known: GLX hands out an entry point for any name.
    const auto renderer = reinterpret_cast<RendererQuery>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int accelerated = 1;
    if (renderer == nullptr || !renderer(kRendererAccelerated, &accelerated) || accelerated != 0)
        return;
    m_copyToWindow = reinterpret_cast<CopyToWindow>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    m_xDisplay = display;
    m_xWindow = info.info.x11.window;
}

void WindowSurface::SwapBuffers()
{
    SwapRegion(0, 0, m_width, m_height);
}

void WindowSurface::SwapRegion(int _x, int _y, int _width, int _height)
{
    // The copy needs this context current (made so at every frame's start); without it the frame
    // drew nothing and goes as a swap. GLX counts the copy's rows up from the bottom.
    const CurrentContextQuery current = GlxCurrentContext();
    if (m_copyToWindow != nullptr && current != nullptr && current() == m_context)
        m_copyToWindow(m_xDisplay, m_xWindow, _x, m_height - _y - _height, _width, _height);
    else
        SDL_GL_SwapWindow(m_window);
}

void* WindowSurface::GetProcAddress(const char* _name) const
{
    return SDL_GL_GetProcAddress(_name);
}

} // namespace Kelvane::Host
