#pragma once
#include <cstdint>

namespace Kelvane::Crosslane_Legacy {

// Where the help desk's time of the last reply check survives restarts: the game's
// local data store.
class IHelpDeskCheckTimeStore {
public:
    // Seconds since 1970; 0 before the first check.
    virtual uint32_t GetLastHelpDeskCheckTime() const = 0;
    virtual void SetLastHelpDeskCheckTime(uint32_t _seconds) = 0;

protected:
    ~IHelpDeskCheckTimeStore() = default;
};

} // namespace Kelvane::Crosslane_Legacy
