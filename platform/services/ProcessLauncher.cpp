#include "platform/services/ProcessLauncher.h"

#include "platform/services/RunLoop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace Kelvane::Platform {

bool StartProgram(const std::vector<std::string>& _arguments, std::function<void(int)> _onExit)
{
    if (_arguments.empty() || _arguments[0].empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(_arguments.size() + 1);
    for (const std::string& argument : _arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        std::fprintf(stderr, "ERROR: cannot start %s: %s\n", argv[0], std::strerror(error));
        return false;
    }
    // The program is waited for on a thread of its own, so none is left a zombie and the game
    // never blocks on it.
    std::thread([pid, onExit = std::move(_onExit)]() mutable {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (onExit)
            RunLoop::Main().Post([code, onExit = std::move(onExit)] { onExit(code); });
    }).detach();
    return true;
}

} // namespace Kelvane::Platform
