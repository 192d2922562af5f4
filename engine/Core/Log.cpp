#include "engine/Core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace Kelvane::Engine {

void LogError(const char* _text)
{
    std::fprintf(stderr, "ERROR: %s\n", _text);
    std::fflush(stderr);
}

void FatalError(const char* _text)
{
    LogError(_text);
    std::abort();
}

} // namespace Kelvane::Engine
