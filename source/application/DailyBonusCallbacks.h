#pragma once
#include "source/Questbook/IDailyBonusEngineCB.h"

namespace Kelvane::Fizzgrove {

// The daily bonus engine's reach into the profile and the resource packs.
class DailyBonusCallbacks : public IDailyBonusEngineCB {
public:
    DailyBonusCycle* GetCycle() override;
    bool IsResourcePackLoaded(int32_t _pack) const override;
    void LoadResourcePack(int32_t _pack) override;
    void UnloadResourcePack(int32_t _pack) override;

    // Sets the engine's callbacks to the one instance.
    static void Install();
};

} // namespace Kelvane::Fizzgrove
