#include "platform/services/ProcessLauncher.h"

#include "platform/services/RunLoop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

extern char** environ;

namespace Kelvane::Platform {

namespace {

// Settings that hold the game's secrets.
const char* const kSecretSettings[] = {"KELVANE_CLIENT_SECRET", "KELVANE_STORE_KEY"};

} // namespace

bool StartProgram(const std::vector<std::string>& _arguments, std::function<void(int)> _onExit)
{
    if (_arguments.empty() || _arguments[0].empty())
        return false;
    std::vector<char*> argv;
    argv.reserve(_arguments.size() + 1);
    for (const std::string& argument : _arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The program's words are its own, not the game's log (an opener repeats the address it was
    // given), and the game's secrets stay out of its environment.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const bool secret = std::any_of(std::begin(kSecretSettings), std::end(kSecretSettings), [entry](const char* _name) {
            const size_t length = std::strlen(_name);
            return std::strncmp(*entry, _name, length) == 0 && (*entry)[length] == '=';
        });
        if (!secret)
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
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
