#include "testsupport/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

// The programs that open windows here run GTK, fontconfig, D-Bus and the script engine,
// which keep process-wide caches they never free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n";
}

namespace testsupport {

namespace {

constexpr int kStartWaitMs = 15000;

} // namespace

XvfbDisplay::XvfbDisplay(const std::string& _screen)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        m_error = "no pipe";
        return;
    }
    // The server writes its display number to the pipe once it accepts clients.
    const std::string fd = std::to_string(pipeEnds[1]);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd, "-screen", "0", _screen + "x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // Not the test's output: a test program that dies would leave the server holding the pipe its
    // runner reads to the end, and the runner would wait for ever.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        m_pid = -1;
        m_error = std::string("Xvfb did not start: ") + std::strerror(spawned);
        close(pipeEnds[0]);
        return;
    }
    std::string number;
    pollfd waiting{pipeEnds[0], POLLIN, 0};
    while (number.empty() || number.back() != '\n') {
        if (poll(&waiting, 1, kStartWaitMs) <= 0)
            break;
        char buffer[16];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (number.empty() || number.back() != '\n') {
        m_error = "Xvfb gave no display number";
        return;
    }
    number.pop_back();
    m_name = ":" + number;
    ::setenv("DISPLAY", m_name.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("GDK_BACKEND", "x11", 1);
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

} // namespace testsupport
