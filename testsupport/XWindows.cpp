#include "testsupport/XWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <png.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>

namespace testsupport {

namespace {

struct DisplayCloser {
    void operator()(Display* _display) const { XCloseDisplay(_display); }
};

// The first window of that name below _window, depth first.
Window findNamed(Display* _display, Window _window, const std::string& _title)
{
    // The name's own bytes: XFetchName reads only Latin-1 names, and a message box names itself
    // in UTF-8, under an encoding Xlib's converters do not know.
    XTextProperty property{};
    if (XGetWMName(_display, _window, &property) != 0 && property.value != nullptr) {
        const bool found = property.format == 8
            && _title == std::string(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
        if (found)
            return _window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(_display, _window, &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = findNamed(_display, children[i], _title);
    if (children != nullptr)
        XFree(children);
    return found;
}

// One colour channel of the server's pixels: where its bits start and how many there are.
struct Channel {
    explicit Channel(unsigned long _mask)
    {
        while (_mask != 0 && (_mask & 1) == 0) {
            _mask >>= 1;
            ++shift;
        }
        while ((_mask & 1) != 0) {
            _mask >>= 1;
            ++bits;
        }
    }
    std::uint32_t of(unsigned long _pixel) const
    {
        if (bits == 0)
            return 0;
        const unsigned long top = (1ul << bits) - 1;
        return static_cast<std::uint32_t>(((_pixel >> shift) & top) * 255 / top);
    }
    int shift = 0;
    int bits = 0;
};

// The shown window of that name and where it lies on the screen; 0 with the reason when there is
// none.
Window placeOf(Display* _display, const std::string& _title, int& _x, int& _y, XWindowAttributes& _attributes,
               std::string& _error)
{
    const Window root = DefaultRootWindow(_display);
    const Window window = findNamed(_display, root, _title);
    if (window == 0 || XGetWindowAttributes(_display, window, &_attributes) == 0
        || _attributes.map_state != IsViewable) {
        _error = "no window \"" + _title + "\" shown";
        return 0;
    }
    Window child = 0;
    XTranslateCoordinates(_display, window, root, 0, 0, &_x, &_y, &child);
    return window;
}

} // namespace

bool ScreenGrab::moreColoursThan(int _x, int _y, int _width, int _height, std::size_t _count) const
{
    std::unordered_set<std::uint32_t> seen;
    for (int y = std::max(0, _y); y < std::min(height, _y + _height); ++y)
        for (int x = std::max(0, _x); x < std::min(width, _x + _width); ++x)
            if (seen.insert(at(x, y)).second && seen.size() > _count)
                return true;
    return false;
}

bool ScreenGrab::writePng(const std::string& _path) const
{
    std::FILE* file = std::fopen(_path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = at(x, y);
                row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return std::fclose(file) == 0 && written;
}

bool grabWindow(const std::string& _title, ScreenGrab& _grab, std::string& _error)
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr) {
        _error = "no X display";
        return false;
    }
    const Window root = DefaultRootWindow(display.get());
    int x = 0;
    int y = 0;
    XWindowAttributes attributes{};
    if (!placeOf(display.get(), _title, x, y, attributes, _error))
        return false;
    XWindowAttributes screen{};
    XGetWindowAttributes(display.get(), root, &screen);
    // Only the part on the screen can be read.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int width = std::min(x + attributes.width, screen.width) - left;
    const int height = std::min(y + attributes.height, screen.height) - top;
    if (width <= 0 || height <= 0) {
        _error = "the window \"" + _title + "\" is off the screen";
        return false;
    }
    XImage* image = XGetImage(display.get(), root, left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        _error = "the X server gave no image";
        return false;
    }
    _grab.width = width;
    _grab.height = height;
    _grab.pixels.resize(static_cast<std::size_t>(width) * height);
    const Channel red(image->red_mask);
    const Channel green(image->green_mask);
    const Channel blue(image->blue_mask);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            _grab.pixels[static_cast<std::size_t>(row) * width + column] =
                red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
        }
    XDestroyImage(image);
    return true;
}

bool clickWindow(const std::string& _title, int _x, int _y, std::string& _error)
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr) {
        _error = "no X display";
        return false;
    }
    int x = 0;
    int y = 0;
    XWindowAttributes attributes{};
    if (!placeOf(display.get(), _title, x, y, attributes, _error))
        return false;
    XTestFakeMotionEvent(display.get(), -1, x + _x, y + _y, CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
    XSync(display.get(), False);
    return true;
}

Display* openDisplay()
{
    return XOpenDisplay(nullptr);
}

void closeDisplay(Display* _display)
{
    if (_display != nullptr)
        XCloseDisplay(_display);
}

namespace {

int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// Xlib's own handler ends the process on any error; a window of another program may go between
// finding it and using it (a box closing as its key is pressed), which is no error of the test's.
class VanishingWindowsAllowed {
public:
    VanishingWindowsAllowed() : m_previous(XSetErrorHandler(IgnoreError)) {}
    ~VanishingWindowsAllowed() { XSetErrorHandler(m_previous); }
    VanishingWindowsAllowed(const VanishingWindowsAllowed&) = delete;
    VanishingWindowsAllowed& operator=(const VanishingWindowsAllowed&) = delete;

private:
    XErrorHandler m_previous;
};

} // namespace

bool pressKey(Display* _display, const std::string& _title, unsigned long _keysym, std::string& _error)
{
    const VanishingWindowsAllowed allowed;
    int x = 0;
    int y = 0;
    XWindowAttributes attributes{};
    const Window window = placeOf(_display, _title, x, y, attributes, _error);
    if (window == 0)
        return false;
    const KeyCode key = XKeysymToKeycode(_display, _keysym);
    if (key == 0) {
        _error = "the display has no key for that keysym";
        return false;
    }
    // A window manager would focus a new dialog; without one, the key goes where focus was.
    XSetInputFocus(_display, window, RevertToParent, CurrentTime);
    XTestFakeMotionEvent(_display, -1, x + attributes.width / 2, y + attributes.height / 2, CurrentTime);
    XTestFakeKeyEvent(_display, key, True, CurrentTime);
    XTestFakeKeyEvent(_display, key, False, CurrentTime);
    XSync(_display, False);
    return true;
}

ScreenChanges::ScreenChanges() : m_display(XOpenDisplay(nullptr))
{
    int errorBase = 0;
    if (m_display == nullptr) {
        m_error = "no X display";
        return;
    }
    if (XDamageQueryExtension(m_display, &m_eventBase, &errorBase) == 0) {
        m_error = "the X server has no damage extension";
        return;
    }
    // Drawing into any window shows as damage to the root it lies on.
    m_damage = XDamageCreate(m_display, DefaultRootWindow(m_display), XDamageReportNonEmpty);
    XSync(m_display, False);
}

ScreenChanges::~ScreenChanges()
{
    if (m_display == nullptr)
        return;
    if (m_damage != 0)
        XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

void ScreenChanges::forget()
{
    if (m_damage == 0)
        return;
    // The reports received so far are dropped first, and only then is the damage emptied: a report
    // comes again only once it is, so one dropped after the emptying (a change made just after it)
    // would have been the last, and a wait for the next change would never end. A report still on
    // its way from before may end a wait early; every caller looks again at what it waits for.
    XSync(m_display, False);
    XEvent event;
    while (XPending(m_display) > 0)
        XNextEvent(m_display, &event);
    XDamageSubtract(m_display, m_damage, None, None);
    XFlush(m_display);
    m_changed = false;
}

bool ScreenChanges::waitUntil(std::chrono::steady_clock::time_point _deadline)
{
    if (m_damage == 0 || std::chrono::steady_clock::now() >= _deadline)
        return false;
    while (!m_changed) {
        while (!m_changed && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            m_changed = event.type == m_eventBase + XDamageNotify;
        }
        if (m_changed)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    return true;
}

FocusedWindow::FocusedWindow() : m_display(XOpenDisplay(nullptr))
{
    if (m_display == nullptr) {
        m_error = "no X display";
        return;
    }
    const Window root = DefaultRootWindow(m_display);
    m_window = XCreateSimpleWindow(m_display, root, 0, 0, 64, 64, 0, 0, 0);
    XSelectInput(m_display, m_window, StructureNotifyMask);
    XMapWindow(m_display, m_window);
    // The focus goes only to a window already shown.
    XEvent event;
    do
        XNextEvent(m_display, &event);
    while (event.type != MapNotify);
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    if (!hasFocus())
        m_error = "the window did not take the focus";
}

FocusedWindow::~FocusedWindow()
{
    if (m_display == nullptr)
        return;
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

bool FocusedWindow::hasFocus() const
{
    if (m_display == nullptr)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus == m_window;
}

} // namespace testsupport
