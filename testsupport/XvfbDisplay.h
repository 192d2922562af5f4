#pragma once
#include <string>
#include <sys/types.h>

namespace testsupport {

// An X server of the test program's own for tests that open windows: Xvfb on a display number it
// picks itself, with DISPLAY pointing at it (and GTK told to use X) while the object lives.
class XvfbDisplay {
public:
    // _screen: the screen's "<width>x<height>x<depth>".
    explicit XvfbDisplay(const std::string& _screen = "1280x1024x24");
    // Stops the server.
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool started() const { return !m_name.empty(); }
    // ":<number>", or empty with the reason in error() when the server did not start.
    const std::string& name() const { return m_name; }
    const std::string& error() const { return m_error; }
    // The server's process, for reading what it costs.
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_name;
    std::string m_error;
};

} // namespace testsupport
