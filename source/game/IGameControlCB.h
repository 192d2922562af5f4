#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The continue flow's calls into the level: each returns true when the level
// goes on (or is completed) as asked.
class IGameControlCB {
public:
    virtual bool ContinueWithShots(int32_t _shots, int32_t _powerUpId, bool _fromBoost) = 0;
    virtual bool ContinueWithTime(int32_t _seconds, int32_t _powerUpId) = 0;
    // The player turned the offer down.
    virtual void OnContinueDeclined() = 0;
    virtual bool CompleteWithMinimumScore() = 0;

protected:
    ~IGameControlCB() = default;
};

} // namespace Kelvane::Fizzgrove
