#pragma once
#include "source/Questbook/IDailyBonusEngineCB.h"
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

// The daily bonus engine's reach into the profile and the resource packs, and the
// map HUD's daily bonus button.
class DailyBonusCallbacks : public IDailyBonusEngineCB, public IHudDailyBonusCB {
public:
    DailyBonusCycle* GetCycle() override;
    bool IsResourcePackLoaded(int32_t _pack) const override;
    void LoadResourcePack(int32_t _pack) override;
    void UnloadResourcePack(int32_t _pack) override;

    bool HasRewardToClaim() override;
    // With the bonus' content mounted, its art loaded and the daily bonus screen shown;
    // while it downloads, the download popup when the game has one.
    void OnDailyBonusPressed() override;

    // Sets the engine's and the HUD's callbacks to the one instance.
    static void Install();
    static void Uninstall();
};

} // namespace Kelvane::Fizzgrove
