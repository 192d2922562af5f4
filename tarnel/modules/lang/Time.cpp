/*
 * Reads the boot clock and shifts it by a fixed offset to give calendar stamps.
 */
#include "tarnel/modules/lang/Time.h"

#include <chrono>
#include <ctime>

namespace lang {

int64_t uptimeMillis()
{
    timespec now{};
    // Counts from boot and keeps counting while the system sleeps.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // 12 s and 345678901 ns give 12345; the rest is cut off.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t currentTimeMillis()
{
    // The first call fixes the offset; other threads calling meanwhile wait until it is set.
    static const int64_t offset = [] {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch());
        return static_cast<int64_t>(seconds.count()) * 1000 - uptimeMillis();
    }();
    return uptimeMillis() + offset;
}

} // namespace lang
