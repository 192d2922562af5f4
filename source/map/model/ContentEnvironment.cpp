/*
 * Gives content code its free space, time, event sending and file-name check; the clock and the
 * sender are process-wide function pointers, where null means the wall clock or no event.
 */
#include "source/map/model/ContentEnvironment.h"

#include "engine/Core/Time.h"
#include "engine/IO/PlatformFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Kelvane::Fizzgrove {

namespace {

uint32_t (*g_contentClock)() = nullptr;
ContentEventSender g_contentEventSender = nullptr;

} // namespace

uint64_t GetCacheFreeSpace()
{
    if (const char* setting = std::getenv("KELVANE_CACHE_FREE_BYTES")) {
        char* end = nullptr;
        const unsigned long long bytes = std::strtoull(setting, &end, 10);
        // The whole text must be a number: "500" is taken, while "500MB" stops at the M and falls
        // through to the volume.
        if (end != setting && *end == '\0')
            return bytes;
    }
    return Engine::Platform::File::GetFreeSpace(Engine::Platform::File::GetCachesPath());
}

uint32_t GetContentTime()
{
    return g_contentClock != nullptr ? g_contentClock() : uint32_t(Engine::Time::Now());
}

void SetContentClock(uint32_t (*_now)())
{
    g_contentClock = _now;
}

void SetContentEventSender(ContentEventSender _sender)
{
    g_contentEventSender = _sender;
}

void SendContentEvent(const std::string& _name, const ContentEventParameters& _parameters)
{
    if (g_contentEventSender != nullptr)
        g_contentEventSender(_name, _parameters);
}

bool IsPlainFileName(const std::string& _name)
{
    // The bytes go in as unsigned char because isalnum is undefined for negative values.
    return !_name.empty() && _name[0] != '.' && std::all_of(_name.begin(), _name.end(), [](unsigned char _c) {
        return std::isalnum(_c) || _c == '_' || _c == '-' || _c == '.';
    });
}

} // namespace Kelvane::Fizzgrove
