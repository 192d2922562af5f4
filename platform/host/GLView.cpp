#include "platform/host/GLView.h"

#include "platform/host/HeadlessSurface.h"
#include "platform/host/WindowSurface.h"

#include <algorithm>
#include <utility>

namespace Kelvane::Host {

namespace {

const char* GLText(GLenum _name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(_name));
    return text != nullptr ? text : "unknown";
}

} // namespace

std::unique_ptr<GLView> GLView::Create(const ViewConfig& _config, std::string& _error)
{
    std::unique_ptr<GLSurface> surface;
    if (_config.headless)
        surface = HeadlessSurface::Create(_config.width, _config.height, _error);
    else
        surface = WindowSurface::Create(_config.title, _config.width, _config.height, _error);
    if (surface == nullptr)
        return nullptr;
    return std::make_unique<GLView>(std::move(surface), _config.disabledExtensions, _config.useKeptFrame);
}

GLView::GLView(std::unique_ptr<GLSurface> _surface, unsigned _disabledExtensions, bool _useKeptFrame)
    : m_surface(std::move(_surface)), m_keepsFrame(_useKeptFrame && m_surface->KeepsFrame())
{
    m_surface->MakeCurrent();
    const GLSurface& surface = *m_surface;
    m_extensions = GLExtensions::Probe(
        GLText(GL_EXTENSIONS), [&surface](const char* _name) { return surface.GetProcAddress(_name); },
        _disabledExtensions);
    m_safeAreaInsets = FittedSafeAreaInsets();
}

std::string GLView::Describe() const
{
    return std::string(GLText(GL_VERSION)) + " on " + GLText(GL_RENDERER) + ", " + std::to_string(GetWidth())
           + "x" + std::to_string(GetHeight()) + (IsHeadless() ? " offscreen" : " window")
           + (m_keepsFrame ? ", frame kept" : "") + "; "
           + m_extensions.Describe();
}

void GLView::Present()
{
    PresentRegions({ViewRect{0, 0, GetWidth(), GetHeight()}});
}

void GLView::PresentRegions(const std::vector<ViewRect>& _regions)
{
    const int width = GetWidth();
    const int height = GetHeight();
    const bool whole = !m_keepsFrame || m_exposed || m_captureRequested;
    m_exposed = false;
    if (m_captureRequested)
    {
        m_capture = ReadFrame(width, height);
        m_captureRequested = false;
        m_captured = true;
    }
    std::uint64_t pixels = 0;
    for (const ViewRect& region : _regions) {
        const int x0 = std::clamp(region.x0, 0, width);
        const int y0 = std::clamp(region.y0, 0, height);
        const int x1 = std::clamp(region.x1, x0, width);
        const int y1 = std::clamp(region.y1, y0, height);
        if (whole || x1 == x0 || y1 == y0)
            continue;
        pixels += std::uint64_t(x1 - x0) * std::uint64_t(y1 - y0);
        if (x1 - x0 == width && y1 - y0 == height)
            m_surface->SwapBuffers();
        else
            m_surface->SwapRegion(x0, y0, x1 - x0, y1 - y0);
    }
    if (whole) {
        pixels = std::uint64_t(width) * std::uint64_t(height);
        m_surface->SwapBuffers();
    }
    if (pixels == 0)
        return;
    ++m_presents;
    m_presentedPixels += pixels;
    if (m_extensions.discardFramebuffer && !m_keepsFrame)
    {
        const GLenum colour = GL_COLOR_EXT;
        m_extensions.DiscardFramebuffer(GL_FRAMEBUFFER, 1, &colour);
    }
}

bool GLView::TakeCapture(Image& _image)
{
    if (!m_captured)
        return false;
    _image = std::move(m_capture);
    m_capture = Image();
    m_captured = false;
    return true;
}

void GLView::HandleTouch(const TouchId& _id, TouchPhase _phase, float _x, float _y)
{
    m_touchSlots.Handle(_id, _phase, _x, _y, m_touchListener);
}

} // namespace Kelvane::Host

namespace Kelvane::Host {

SafeAreaInsets GLView::FittedSafeAreaInsets() const
{
    const float scale = GetContentScale();
    return FitSafeAreaInsets(SafeAreaFromSetting(), static_cast<float>(GetWidth()) / scale,
                             static_cast<float>(GetHeight()) / scale);
}

void GLView::LayoutSubviews()
{
    const SafeAreaInsets insets = FittedSafeAreaInsets();
    if (insets == m_safeAreaInsets)
        return;
    m_safeAreaInsets = insets;
    if (m_safeAreaListener)
        m_safeAreaListener();
}

} // namespace Kelvane::Host
