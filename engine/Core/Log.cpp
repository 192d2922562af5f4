#include "engine/Core/Log.h"

#include "platform/log/Log.h"

#include <cstdio>
#include <cstdlib>

namespace Kelvane::Engine {

namespace {

// The platform stand-ins' lines go where the engine's go.
[[maybe_unused]] const bool s_platformLogConnected = (Kelvane::Platform::SetLogHandler(&LogError), true);

} // namespace

void LogError(const char* _text)
{
    std::fprintf(stderr, "ERROR: %s\n", _text);
    std::fflush(stderr);
}

void LogInfo(const char* _text)
{
    std::fprintf(stderr, "INFO: %s\n", _text);
    std::fflush(stderr);
}

void FatalError(const char* _text)
{
    LogError(_text);
    std::abort();
}

} // namespace Kelvane::Engine
