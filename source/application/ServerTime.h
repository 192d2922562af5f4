#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Seconds by the backend's clock once the kit's time service has synchronised,
// the device clock's before that (or without the service).
uint32_t ServerTimeSeconds();

} // namespace Kelvane::Fizzgrove
