#pragma once
#include <cstdint>

namespace lang {

// Milliseconds since the system booted; the clock of every time-out and expiry.
int64_t uptimeMillis();

// Milliseconds since 1970 for log and analytics stamps: the uptime plus an offset
// taken once per process from the system clock, so later changes of the clock do
// not move the stamps.
int64_t currentTimeMillis();

} // namespace lang
