#pragma once
#include "engine/Application/AppComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The application component of the local win streak. So far the streak count
// the level reads; the streak's rules and rewards come with the event model.
// Main thread only.
class WinStreakManager : public Engine::AppComponent {
    KELVANE_CLASS(WinStreakManager, AppComponent)

public:
    // The running application's manager, or null.
    static WinStreakManager* Find();

    int32_t GetStreakCount() const { return m_streakCount; }
    void SetStreakCount(int32_t _count) { m_streakCount = _count; }

private:
    int32_t m_streakCount = 0;
};

} // namespace Kelvane::Fizzgrove
