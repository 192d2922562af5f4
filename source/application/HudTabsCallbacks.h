#pragma once
#include "source/maphud/Hud.h"
#include "source/maphud/LiveshudSection.h"

namespace Kelvane::Fizzgrove {

// What the map HUD's tab badges and lives block read of the quest books, the daily
// challenges and the player's lives, and the tab menu's settings page; installed once
// the quest books have started.
class HudTabsCallbacks : public IHudTabsCB, public ILivesSource {
public:
    static void Install();
    static void Uninstall();

    int32_t GetClaimableQuestCount() override;
    int32_t CountUnclaimedDailyChallenges() override;
    Engine::String GetActivitiesEventType() override;
    uint32_t GetLives() override;
    bool IsUnlimitedLivesActive() override;
    uint32_t GetUnlimitedLivesSecondsLeft() override;
    uint64_t GetTimeToNextLife() override;
    bool HasEarnedExtraLifeTier() override;
    void UpdateUnlimitedLives() override;
};

} // namespace Kelvane::Fizzgrove
