/*
 * Prints the failed check's source and line to stderr, then aborts the process.
 */
#include "engine/Core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Kelvane::Engine {

void AssertFailed(const char* _source, int _line)
{
    std::fprintf(stderr, "ASSERT: %s:%d\n", _source, _line);
    std::fflush(stderr);
    std::abort();
}

} // namespace Kelvane::Engine
