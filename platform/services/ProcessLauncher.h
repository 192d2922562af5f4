#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Platform {

// Starts a program from an argument vector (found on PATH, never through a shell) without waiting
// for it, its input and output on /dev/null and the game's secret settings left out of its
// environment. The exit call, when given, hears the program's exit code on the main run loop (-1 when
// a signal ended it). False when the program could not be started; the exit call is then dropped.
bool StartProgram(const std::vector<std::string>& _arguments, std::function<void(int)> _onExit = {});

} // namespace Kelvane::Platform
