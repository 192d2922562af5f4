#pragma once

namespace Kelvane::Engine {

// Programming errors end here: names the source and line, then stops at once.
[[noreturn]] void AssertFailed(const char* _source, int _line);

} // namespace Kelvane::Engine

// Checks a programming invariant; the source names the engine module, e.g. "Engine/Collections/Map".
#define KELVANE_ASSERT(_condition, _source) \
    do { \
        if (!(_condition)) \
            ::Kelvane::Engine::AssertFailed(_source, __LINE__); \
    } while (false)
