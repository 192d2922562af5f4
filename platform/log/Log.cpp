#include "platform/log/Log.h"

#include <atomic>
#include <cstdio>

namespace Kelvane::Platform {

namespace {

// The audio kit logs from its own threads.
std::atomic<LogHandler> s_handler{nullptr};

} // namespace

void LogError(const char* _text)
{
    if (LogHandler handler = s_handler.load(std::memory_order_acquire)) {
        handler(_text);
        return;
    }
    std::fprintf(stderr, "ERROR: %s\n", _text);
    std::fflush(stderr);
}

void SetLogHandler(LogHandler _handler)
{
    s_handler.store(_handler, std::memory_order_release);
}

} // namespace Kelvane::Platform
