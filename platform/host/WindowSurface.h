#pragma once

#include "platform/host/GLSurface.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace Kelvane::Host {

// A desktop window with an OpenGL ES 2 context, through SDL2.
class WindowSurface : public GLSurface
{
public:
    // Null with the reason in _error when there is no display or no ES 2 context for it.
    // The size is in window points; the drawable may have more pixels on a high-density display.
    static std::unique_ptr<WindowSurface> Create(const std::string& _title, int _width, int _height,
                                                 std::string& _error);
    ~WindowSurface() override;

    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    // Binds the context again whenever another GL user on this thread took the binding.
    bool MakeCurrent() override;
    // Binds again the window context SDL last made current, if another GL user on this thread (the
    // web view's toolkit) took the binding since; true when it is bound or there is none.
    static bool RestoreCurrent();
    void SwapBuffers() override;
    // Copies only the region where the present copies the back buffer; a swap elsewhere.
    void SwapRegion(int _x, int _y, int _width, int _height) override;
    // True where the present copies the back buffer to the window (GLX on a software renderer).
    bool KeepsFrame() const override { return m_copyToWindow != nullptr; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    float GetContentScale() const override { return m_contentScale; }
    void* GetProcAddress(const char* _name) const override;
    bool IsHeadless() const override { return false; }

private:
    // GLX's copy of a part of the back buffer to the window: display, drawable, x, y, width, height.
    using CopyToWindow = void (*)(void*, unsigned long, int, int, int, int);

    WindowSurface() = default;
    static bool Bind(SDL_Window* _window, SDL_GLContext _context);
    void FindCopyPresent();

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    CopyToWindow m_copyToWindow = nullptr;
    void* m_xDisplay = nullptr;
    unsigned long m_xWindow = 0;
    bool m_videoStarted = false;
    int m_width = 0;
    int m_height = 0;
    float m_contentScale = 1.0f;
};

} // namespace Kelvane::Host
