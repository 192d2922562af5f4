#pragma once
#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy {

constexpr const char* kServerErrorDomain = "kServerErrorDomain";

// A failed backend exchange as the kit reports it.
struct ServerError {
    const char* domain = kServerErrorDomain;
    int32_t code = 0;
    std::string message;
};

} // namespace Kelvane::Crosslane_Legacy
