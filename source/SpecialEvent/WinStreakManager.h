#pragma once
#include "engine/Application/AppComponent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// A reward of the win streak that lasts one level: the level-lifetime event it turns on.
struct LevelLifetimeEventRewardTier {
    std::string eventName;
};

// The application component of the local win streak. So far the streak count the
// level reads and the level-lifetime rewards the streak has earned; the streak's rules
// and its other rewards come with the event model. Main thread only.
class WinStreakManager : public Engine::AppComponent {
    KELVANE_CLASS(WinStreakManager, AppComponent)

public:
    // The running application's manager, or null.
    static WinStreakManager* Find();

    int32_t GetStreakCount() const { return m_streakCount; }
    void SetStreakCount(int32_t _count) { m_streakCount = _count; }
    const std::vector<LevelLifetimeEventRewardTier>& GetEarnedRewardTiers() const { return m_earnedTiers; }
    void SetEarnedRewardTiers(std::vector<LevelLifetimeEventRewardTier> _tiers) { m_earnedTiers = std::move(_tiers); }

private:
    int32_t m_streakCount = 0;
    std::vector<LevelLifetimeEventRewardTier> m_earnedTiers;
};

} // namespace Kelvane::Fizzgrove
