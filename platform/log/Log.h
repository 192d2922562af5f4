#pragma once

namespace Kelvane::Platform {

// Where the platform stand-ins report problems. The engine connects its own log
// at start-up, so platform lines go wherever engine lines go; until then (and in
// programs without the engine) a line is written as "ERROR: <text>" to stderr.
// Any thread may log; the handler must be callable from any thread.
using LogHandler = void (*)(const char* _text);

void LogError(const char* _text);
// Null goes back to stderr.
void SetLogHandler(LogHandler _handler);

} // namespace Kelvane::Platform
