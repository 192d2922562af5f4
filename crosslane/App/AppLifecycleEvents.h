#pragma once
#include "engine/Signals/Signal.h"

namespace Kelvane::Fizzgrove {

// The application's lifecycle hub, made on first use: services that must act
// when the app comes back to the foreground connect here; the application fires
// the signals. Main thread only.
class AppLifecycleEvents {
public:
    static AppLifecycleEvents* GetInstance();

    // Fires each time the application becomes active.
    Crosslane_Legacy::Signal0* const onBecameActive = &m_becameActive;

private:
    AppLifecycleEvents() = default;

    Crosslane_Legacy::Signal0 m_becameActive;
};

} // namespace Kelvane::Fizzgrove
