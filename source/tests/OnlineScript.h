#pragma once
// scripts/play-online run by a test in a process group of its own, with this build's game,
// backend and content release and folders of the test's own, its output read line by line as it
// comes.
#include "engine/IO/tests/TempFolders.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

class OnlineScript {
public:
    // Only catches a hang: a busy two-core machine builds the web process and the map's packs
    // slowly.
    static constexpr auto kLineWait = std::chrono::minutes(4);

    OnlineScript(const Kelvane::Engine::Testing::TempFolders& _folders, const std::string& _gameArguments)
    {
        int output[2];
        if (pipe(output) != 0)
            return;
        const std::string command = "KELVANE_BUILD_DIR=\"" KELVANE_BUILD_FOLDER "\" KELVANE_ONLINE_DIR=\"" +
                                    (_folders.Root() / "online").string() + "\" KELVANE_DOCUMENTS_DIR=\"" +
                                    _folders.Documents().string() + "\" KELVANE_CACHES_DIR=\"" +
                                    _folders.Caches().string() + "\" ALSOFT_DRIVERS=null exec \"" KELVANE_SOURCE_FOLDER
                                    "scripts/play-online\" " + _gameArguments;
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&m_pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        m_reader = std::thread([this, input = output[0]] { Read(input); });
    }

    // Ends the game (and the backend with it) if it still runs.
    ~OnlineScript()
    {
        Stop();
        if (m_reader.joinable())
            m_reader.join();
    }
    OnlineScript(const OnlineScript&) = delete;
    OnlineScript& operator=(const OnlineScript&) = delete;

    bool Started() const { return m_pid > 0; }

    // True once the output holds _text.
    bool WaitForLine(const std::string& _text)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kLineWait, [&] {
            return m_output.find(_text) != std::string::npos || m_ended;
        }) && m_output.find(_text) != std::string::npos;
    }

    // _signal to the script's own process, not its group.
    void SignalScript(int _signal) const
    {
        if (m_pid > 0)
            kill(m_pid, _signal);
    }

    // True once every process of the run has closed its output: the script, the game and the
    // backend have all ended.
    bool WaitForEnd()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kLineWait, [&] { return m_ended; });
    }

    // The game is asked to quit as a closed window would ask it; the script's exit status.
    int Stop()
    {
        if (m_pid <= 0)
            return m_status;
        kill(-m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }

    std::string Output()
    {
        std::lock_guard lock(m_lock);
        return m_output;
    }

private:
    void Read(int _input)
    {
        char buffer[4096];
        for (ssize_t got; (got = read(_input, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(m_lock);
            m_output.append(buffer, static_cast<std::size_t>(got));
            m_changed.notify_all();
        }
        close(_input);
        std::lock_guard lock(m_lock);
        m_ended = true;
        m_changed.notify_all();
    }

    pid_t m_pid = -1;
    int m_status = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_output;
    bool m_ended = false;
};

} // namespace testsupport
