#pragma once

#include "platform/host/FrameCapture.h"
#include "platform/host/GLExtensions.h"
#include "platform/host/GLSurface.h"
#include "platform/host/SafeArea.h"
#include "platform/host/TouchSlots.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Host {

// Pixels from x0, y0 up to but not including x1, y1, y down from the view's top.
struct ViewRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// The rectangles a frame's changed _regions (inside the view, none empty) are copied to the
// window in: regions near enough that copying the unchanged pixels between them costs the
// display server less than one more copy request are merged into their box. Every pixel of
// _regions lies in one of them.
std::vector<ViewRect> PresentBoxes(std::vector<ViewRect> _regions);

struct ViewConfig
{
    bool headless = false;
    // Window points (offscreen: pixels).
    int width = 480;
    int height = 800;
    std::string title = "Kelvane";
    // GLExtensions bits to treat as missing.
    unsigned disabledExtensions = 0;
    // False: the colour buffer counts as lost at every present even where the surface keeps it, so
    // that the path for surfaces whose swap exchanges buffers can be run on purpose.
    bool useKeptFrame = true;
};

// The one full-screen GL view: it owns the OpenGL ES 2 context and the surface it draws to,
// presents each frame and turns the fingers into the touch listener's begin, move and end calls.
class GLView
{
public:
    // A window, or an offscreen buffer when the config asks for one; null with the reason in
    // _error when it cannot be made. The context is current on return.
    static std::unique_ptr<GLView> Create(const ViewConfig& _config, std::string& _error);
    GLView(std::unique_ptr<GLSurface> _surface, unsigned _disabledExtensions, bool _useKeptFrame = true);

    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    // The drawable size in pixels.
    int GetWidth() const { return m_surface->GetWidth(); }
    int GetHeight() const { return m_surface->GetHeight(); }
    float GetContentScale() const { return m_surface->GetContentScale(); }
    bool IsHeadless() const { return m_surface->IsHeadless(); }
    // What the renderer binds at the start of every frame: GL's default frame buffer, the
    // window's or the offscreen buffer's; there is no separate colour render buffer.
    GLuint GetViewFramebuffer() const { return 0; }
    // The colour render buffer the present binds: GL's default, as for the frame buffer.
    GLuint GetViewRenderbuffer() const { return 0; }
    const GLExtensions& GetExtensions() const { return m_extensions; }
    // "OpenGL ES 3.2 Mesa ... on llvmpipe ..., 640x1040 window, frame kept; vertex array objects yes, ..."
    std::string Describe() const;

    bool MakeCurrent() { return m_surface->MakeCurrent(); }
    // A GL entry point of the view's context; null where it has none.
    void* GetProcAddress(const char* _name) const { return m_surface->GetProcAddress(_name); }
    // Whether the frame presented stays in the colour buffer, so that the next one may be drawn
    // over it where it changed.
    bool KeepsFrame() const { return m_keepsFrame; }
    // Shows the frame; unless the frame is kept, then tells GL the colour buffer's contents need
    // not be kept. A capture asked for is read first, while the frame is still there.
    void Present();
    // Shows only _regions of the frame where the frame is kept, since the window shows the rest
    // of it already: no region shows nothing, unless a capture waits or the window lost what it
    // showed. Elsewhere the whole frame.
    void PresentRegions(const std::vector<ViewRect>& _regions);
    // The window lost what it showed (it was uncovered): the next present shows the whole frame.
    void NoteWindowExposed() { m_exposed = true; }
    // Presents that showed something, and the pixels they showed, since the view was made.
    std::uint64_t GetPresentCount() const { return m_presents; }
    std::uint64_t GetPresentedPixels() const { return m_presentedPixels; }
    // Reads the next presented frame.
    void RequestCapture() { m_captureRequested = true; }
    bool IsCaptureRequested() const { return m_captureRequested; }
    // Hands over the captured frame; false when none was presented since the request.
    bool TakeCapture(Image& _image);

    // Where touches go; null drops them (the slots still follow the fingers).
    void SetTouchListener(ITouchListener* _listener) { m_touchListener = _listener; }
    void HandleTouch(const TouchId& _id, TouchPhase _phase, float _x, float _y);
    // Ends every held finger (the app lost the input focus).
    void CancelTouches() { m_touchSlots.CancelAll(m_touchListener); }
    const TouchSlots& GetTouchSlots() const { return m_touchSlots; }

    // In view points: zero unless the setting gives them, and never more than the view.
    const SafeAreaInsets& GetSafeAreaInsets() const { return m_safeAreaInsets; }
    // A layout pass (the window changed): the insets are read and fitted again, and the
    // listener hears when they changed.
    void LayoutSubviews();
    void SetSafeAreaListener(std::function<void()> _listener) { m_safeAreaListener = std::move(_listener); }

private:
    SafeAreaInsets FittedSafeAreaInsets() const;

    std::unique_ptr<GLSurface> m_surface;
    GLExtensions m_extensions;
    TouchSlots m_touchSlots;
    ITouchListener* m_touchListener = nullptr;
    SafeAreaInsets m_safeAreaInsets;
    std::function<void()> m_safeAreaListener;
    bool m_keepsFrame = false;
    bool m_captureRequested = false;
    bool m_captured = false;
    bool m_exposed = false;
    std::uint64_t m_presents = 0;
    std::uint64_t m_presentedPixels = 0;
    Image m_capture;
};

} // namespace Kelvane::Host
