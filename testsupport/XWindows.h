#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace testsupport {

// What the X server shows where a top-level window lies: read from the root window, so windows
// stacked over it (a web view's, a video's) show as a player would see them, and nothing comes
// from the program's own frame buffer.
struct ScreenGrab {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row from the top left

    std::uint32_t at(int _x, int _y) const { return pixels[static_cast<std::size_t>(_y) * width + _x]; }
    // Whether the rectangle (clipped to the grab) holds more than _count distinct colours; stops
    // looking once it has seen that many, as a drawn window shows them within a few rows.
    bool moreColoursThan(int _x, int _y, int _width, int _height, std::size_t _count) const;
    // Writes the grab as a PNG, for a failing test to leave behind; false when it cannot.
    bool writePng(const std::string& _path) const;
};

// Grabs the window titled _title on the display DISPLAY names; false with the reason when there is
// no such window (yet) or no display.
bool grabWindow(const std::string& _title, ScreenGrab& _grab, std::string& _error);

// Moves the pointer to (_x, _y) of that window and clicks the left button there, as a player's
// mouse would; false with the reason when there is no such window or no display.
bool clickWindow(const std::string& _title, int _x, int _y, std::string& _error);

// A connection of the caller's own to the display DISPLAY names, for pressKey; null when there is
// none. closeDisplay ends it.
Display* openDisplay();
void closeDisplay(Display* _display);

// Gives the window titled _title the keyboard's focus, as a window manager gives it to a new
// dialog, and presses and releases the key _keysym there (an X keysym: XK_Return is 0xff0d);
// false with the reason when there is no such window. Over a connection the caller opened
// beforehand: a program that forks (a message box does) while another thread opens a display
// can leave its child waiting for good on Xlib's lock.
bool pressKey(Display* _display, const std::string& _title, unsigned long _keysym, std::string& _error);

// The X server's reports that what the screen shows changed (any window's drawing, a window shown or
// moved), so a test grabs again when something changed rather than on a timer. It watches the
// display DISPLAY names from its construction.
class ScreenChanges {
public:
    ScreenChanges();
    ~ScreenChanges();
    ScreenChanges(const ScreenChanges&) = delete;
    ScreenChanges& operator=(const ScreenChanges&) = delete;

    // Empty while it watches; else why it cannot.
    const std::string& error() const { return m_error; }
    // Forgets the changes reported so far: the next wait ends on a change made after this call (or,
    // now and then, on the report of an earlier one still on its way).
    void forget();
    // True once the screen changed since the last forget(); false once _deadline has passed (even
    // on a screen that never stops changing) or when nothing is watched.
    bool waitUntil(std::chrono::steady_clock::time_point _deadline);

private:
    Display* m_display = nullptr;
    unsigned long m_damage = 0;
    int m_eventBase = 0;
    bool m_changed = false;
    std::string m_error;
};

// A bare top-level window of the test's own holding the keyboard focus, where a test needs a
// window that stands for the game's and only its focus matters. It is shown on the display DISPLAY
// names from its construction.
class FocusedWindow {
public:
    FocusedWindow();
    ~FocusedWindow();
    FocusedWindow(const FocusedWindow&) = delete;
    FocusedWindow& operator=(const FocusedWindow&) = delete;

    // Empty once it has the focus; else why it has not.
    const std::string& error() const { return m_error; }
    // Whether the keyboard focus is still on it, as the X server answers now.
    bool hasFocus() const;

private:
    Display* m_display = nullptr;
    unsigned long m_window = 0;
    std::string m_error;
};

} // namespace testsupport
