/*
 * Puts finished GL frames on a window or offscreen surface, copying just the changed parts where
 * the colour buffer is kept, and passes touches and safe-area changes on. Create picks the
 * surface, and the constructor makes its context current before it probes the extensions. A
 * present runs in a fixed order: a requested capture is read, the regions are clipped and merged
 * by PresentBoxes, the surface swaps, and only then may the colour buffer be discarded.
 */
#include "platform/host/GLView.h"

#include "platform/host/HeadlessSurface.h"
#include "platform/host/WindowSurface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Kelvane::Host {

namespace {

// What merging two copies to the window may add in unchanged pixels. A software GL's copy is one
// shared-memory put and a round trip to the X server, which costs the server about as much as
// copying 40 k pixels (on Xvfb, fitted from level 9's runs: 29 us a copy, 0.7 ns a pixel); kept
// below that.
constexpr std::int64_t kMergePixels = 32 * 1024;

std::int64_t Area(const ViewRect& _rect)
{
    return std::int64_t(_rect.x1 - _rect.x0) * std::int64_t(_rect.y1 - _rect.y0);
}

ViewRect BoxOf(const ViewRect& _a, const ViewRect& _b)
{
    return ViewRect{std::min(_a.x0, _b.x0), std::min(_a.y0, _b.y0), std::max(_a.x1, _b.x1), std::max(_a.y1, _b.y1)};
}

// The pixels the box round _a and _b holds that neither of them does.
std::int64_t AddedPixels(const ViewRect& _a, const ViewRect& _b)
{
    // For 10 x 10 boxes at x 0 and x 15 the overlap is inverted (15 to 10) and counts as 0; the
    // box is 25 x 10, so 250 - 200 gives 50 added pixels.
    const ViewRect overlap{std::max(_a.x0, _b.x0), std::max(_a.y0, _b.y0), std::min(_a.x1, _b.x1),
                           std::min(_a.y1, _b.y1)};
    const std::int64_t shared = overlap.x1 > overlap.x0 && overlap.y1 > overlap.y0 ? Area(overlap) : 0;
    return Area(BoxOf(_a, _b)) - (Area(_a) + Area(_b) - shared);
}

const char* GLText(GLenum _name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(_name));
    return text != nullptr ? text : "unknown";
}

} // namespace

std::vector<ViewRect> PresentBoxes(std::vector<ViewRect> _regions)
{
    // The cheapest pair first: a merged box may then lie near a third region.
    while (_regions.size() > 1) {
        std::size_t first = 0, second = 0;
        // One above the limit, so a pair that adds exactly kMergePixels still merges.
        std::int64_t cheapest = kMergePixels + 1;
        for (std::size_t a = 0; a < _regions.size(); ++a) {
            for (std::size_t b = a + 1; b < _regions.size(); ++b) {
                if (const std::int64_t added = AddedPixels(_regions[a], _regions[b]); added < cheapest) {
                    cheapest = added;
                    first = a;
                    second = b;
                }
            }
        }
        if (cheapest > kMergePixels)
            break;
        // first is below second, so the erase does not move the merged box. Each round removes one
        // region, which ends the loop.
        _regions[first] = BoxOf(_regions[first], _regions[second]);
        _regions.erase(_regions.begin() + std::ptrdiff_t(second));
    }
    return _regions;
}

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

// m_keepsFrame asks m_surface, not the moved-from parameter; this relies on m_surface being
// declared first.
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
    // Read before the flags are cleared: a waiting capture or an exposed window needs the whole
    // frame even when no region changed.
    const bool whole = !m_keepsFrame || m_exposed || m_captureRequested;
    m_exposed = false;
    if (m_captureRequested)
    {
        m_capture = ReadFrame(width, height);
        m_captureRequested = false;
        m_captured = true;
    }
    std::vector<ViewRect> inside;
    for (const ViewRect& region : _regions) {
        const int x0 = std::clamp(region.x0, 0, width);
        const int y0 = std::clamp(region.y0, 0, height);
        // The far edges are clamped from x0 and y0 up, so an inverted or outside region becomes
        // empty and is dropped: with width 100, x from 120 to 150 gives 100 to 100.
        const int x1 = std::clamp(region.x1, x0, width);
        const int y1 = std::clamp(region.y1, y0, height);
        if (!whole && x1 != x0 && y1 != y0)
            inside.push_back(ViewRect{x0, y0, x1, y1});
    }
    std::uint64_t pixels = 0;
    for (const ViewRect& box : PresentBoxes(std::move(inside))) {
        pixels += std::uint64_t(Area(box));
        if (box.x1 - box.x0 == width && box.y1 - box.y0 == height)
            m_surface->SwapBuffers();
        else
            m_surface->SwapRegion(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    }
    // In this case no region was collected above, so this is the present's one swap.
    if (whole) {
        pixels = std::uint64_t(width) * std::uint64_t(height);
        m_surface->SwapBuffers();
    }
    if (pixels == 0)
        return;
    ++m_presents;
    m_presentedPixels += pixels;
    // A kept frame is not discarded, as the next one may be drawn over it.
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
    // Moving an Image empties its pixels but leaves width and height, so it is reset as a whole.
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
    // Insets are in view points: 960 pixels at scale 2 are 480 points.
    const float scale = GetContentScale();
    return FitSafeAreaInsets(SafeAreaFromSetting(), static_cast<float>(GetWidth()) / scale,
                             static_cast<float>(GetHeight()) / scale);
}

void GLView::LayoutSubviews()
{
    const SafeAreaInsets insets = FittedSafeAreaInsets();
    if (insets == m_safeAreaInsets)
        return;
    // Stored before the listener runs, so that it reads the new insets.
    m_safeAreaInsets = insets;
    if (m_safeAreaListener)
        m_safeAreaListener();
}

} // namespace Kelvane::Host
