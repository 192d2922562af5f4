#pragma once
#include "engine/Signals/Signal.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The anger meter's calls into the level, in slot order.
class IAngerMeterDelegate {
public:
    // Each frame while the meter is charged.
    virtual void OnMeterFull(float _value, float _maximum) = 0;
    // The refill purchase completed.
    virtual void FireBirdPower() = 0;
    virtual void CloseSettingsPanel() = 0;
    virtual void OpenSettingsPanel() = 0;
    // The launcher's lock-changed signal (locked, bits), which the meter follows.
    virtual Crosslane_Legacy::Signal2<bool, uint32_t>& GetLauncherStateSignal() = 0;
    virtual bool IsGamePaused() = 0;

protected:
    ~IAngerMeterDelegate() = default;
};

} // namespace Kelvane::Fizzgrove
