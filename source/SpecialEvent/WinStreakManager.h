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
// level reads, the level-lifetime rewards the streak has earned, its state and which
// levels form the streak; the drawing and granting of reward slots come with the event
// model. The streak itself lives in the profile's "Local_Win_Streak" record, reached
// through the event service. Main thread only.
class WinStreakManager : public Engine::AppComponent {
    KELVANE_CLASS(WinStreakManager, AppComponent)

public:
    // The running application's manager, or null.
    static WinStreakManager* Find();

    int32_t GetStreakCount() const { return m_streakCount; }
    void SetStreakCount(int32_t _count) { m_streakCount = _count; }
    const std::vector<LevelLifetimeEventRewardTier>& GetEarnedRewardTiers() const { return m_earnedTiers; }
    void SetEarnedRewardTiers(std::vector<LevelLifetimeEventRewardTier> _tiers) { m_earnedTiers = std::move(_tiers); }

    // -1 constructed, 0 waiting for the rewards, 1 waiting for the event, 3 unlocked,
    // 4 running; 1 or more is active.
    int32_t GetState() const { return m_state; }
    // 2 is never kept: it becomes 3.
    void SetState(int32_t _state) { m_state = _state == 2 ? 3 : _state; }
    // The level's place in the streak's window as a fraction (0 the first of its levels),
    // -1.0 outside the window, while not running (state 4) or without the record.
    float GetRewardTierProgress(uint32_t _levelNumber) const;

private:
    int32_t m_state = -1;
    int32_t m_streakCount = 0;
    std::vector<LevelLifetimeEventRewardTier> m_earnedTiers;
};

} // namespace Kelvane::Fizzgrove
