/*
 * Writes level-tagged lines to stderr and passes the bare text, without its level, to an optional
 * listener on the calling thread.
 */
#include "engine/Core/Log.h"
#include "engine/Core/LogListener.h"

#include "platform/log/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Kelvane::Engine {

namespace {

// The platform stand-ins' lines go where the engine's go.
[[maybe_unused]] const bool s_platformLogConnected = (Kelvane::Platform::SetLogHandler(&LogError), true);

std::atomic<LogListener> s_listener{nullptr};

void Write(const char* _level, const char* _text)
{
    std::fprintf(stderr, "%s: %s\n", _level, _text);
    std::fflush(stderr);
    // Loaded once, so the pointer tested is the one called even if another thread replaces it
    // meanwhile.
    if (const LogListener listener = s_listener.load())
        listener(_text);
}

} // namespace

void LogError(const char* _text)
{
    Write("ERROR", _text);
}

void LogInfo(const char* _text)
{
    Write("INFO", _text);
}

void SetLogListener(LogListener _listener)
{
    s_listener.store(_listener);
}

void FatalError(const char* _text)
{
    // Logging comes first because abort ends the process before a later line could be written.
    LogError(_text);
    std::abort();
}

} // namespace Kelvane::Engine
