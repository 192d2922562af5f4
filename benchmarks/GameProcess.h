#pragma once
// A program exec'd as a player starts it, for the benchmarks that time the whole game: a fresh
// process in a new scratch home (each run is a new player's first start, the GL driver's shader
// cache empty too), or in a home kept from an earlier run (a returning player's start), output
// thrown away, waited for with the operating system's accounting of the finished child.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct GameProcessRun
{
    bool ok = false;           // started and exited with status 0
    std::string failure;       // why not, when not ok
    double wallSeconds = 0.0;  // exec to exit
    double cpuSeconds = 0.0;   // user and system, all threads
    double peakMb = 0.0;       // peak resident memory
};

// The game the benchmark runs: KELVANE_BENCHMARK_GAME names another build of it (to measure
// a change beside the tree before it), else the one built with the benchmark.
inline std::string BenchmarkGame(const char* _built)
{
    const char* other = std::getenv("KELVANE_BENCHMARK_GAME");
    return other != nullptr && *other != '\0' ? std::string(other) : std::string(_built);
}

// Runs _arguments (the program first) to its end. The environment is the benchmark's without
// HOME, XDG_*, KELVANE_* and MESA_SHADER_CACHE_DIR, plus _variables ("NAME=value"), whose names
// it also drops. Its standard output goes to _output when one is named. _sample, when given, is
// called with the process's id every 20 ms while it runs (its end is then noticed up to 20 ms
// late). _home, when named, is the run's home, made when missing and left as the run leaves it;
// otherwise the run has a scratch home of its own, removed after it.
inline GameProcessRun RunGameProcess(const std::vector<std::string>& _arguments,
                                     const std::vector<std::string>& _variables = {},
                                     const std::string& _output = std::string(),
                                     const std::function<void(pid_t)>& _sample = {},
                                     const std::filesystem::path& _home = {})
{
    const bool scratch = _home.empty();
    const std::filesystem::path home
        = scratch ? std::filesystem::temp_directory_path() / ("game_process_" + std::to_string(getpid())) : _home;
    if (scratch)
        std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::vector<std::string> variables;
    const auto dropped = [&](const std::string& _text) {
        if (_text.rfind("HOME=", 0) == 0 || _text.rfind("XDG_", 0) == 0 || _text.rfind("KELVANE_", 0) == 0
            || _text.rfind("MESA_SHADER_CACHE_DIR=", 0) == 0)
            return true;
        for (const std::string& variable : _variables) {
            const std::size_t name = variable.find('=') + 1;
            if (_text.compare(0, name, variable, 0, name) == 0)
                return true;
        }
        return false;
    };
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!dropped(*variable))
            variables.emplace_back(*variable);
    }
    variables.insert(variables.end(), _variables.begin(), _variables.end());
    variables.push_back("HOME=" + home.string());
    variables.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    // Mesa finds its cache from the account's home, not HOME: without this every run would share
    // the caches of all runs before it. It makes only the last folder, as a player's home has
    // the rest.
    const std::filesystem::path shaderCache = home / ".cache" / "mesa_shader_cache";
    std::filesystem::create_directories(shaderCache.parent_path());
    variables.push_back("MESA_SHADER_CACHE_DIR=" + shaderCache.string());
    std::vector<std::string> arguments = _arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _output.empty() ? "/dev/null" : _output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    GameProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // Reaped at once, or after sampling it until it ends.
    const auto reap = [&] {
        if (!_sample)
            return wait4(child, &status, 0, &usage);
        pid_t ended = 0;
        while ((ended = wait4(child, &status, WNOHANG, &usage)) == 0) {
            _sample(child);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ended;
    };
    if (spawned != 0)
        run.failure = "the program did not start: " + arguments[0];
    else if (reap() != child)
        run.failure = "the program was lost";
    else if (WIFSIGNALED(status))
        run.failure = "the program was ended by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        run.failure = "the program exited with status " + std::to_string(WEXITSTATUS(status));
    else
        run.ok = true;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& _time) { return double(_time.tv_sec) + double(_time.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    if (scratch)
        std::filesystem::remove_all(home);
    return run;
}
