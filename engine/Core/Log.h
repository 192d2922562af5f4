#pragma once

namespace Kelvane::Engine {

// Writes "ERROR: <text>" to the system log (stderr here).
void LogError(const char* _text);
// Writes "INFO: <text>": what the game did, for reading back after a problem.
void LogInfo(const char* _text);
// LogError, then ends the process at once: for conditions the program cannot continue from.
[[noreturn]] void FatalError(const char* _text);
// The formatting hook for log lines: gives the format back unchanged and logs nothing.
inline const char* LogFormat(const char* _format) { return _format; }

} // namespace Kelvane::Engine
