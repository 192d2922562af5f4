#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

struct DailyBonusCycle;

// What the daily bonus engine reaches above its layer: the profile's cycle and the
// resource packs. The application sets s_callbacks as it creates the engine; without
// it there is no cycle to advance and no pack to load.
class IDailyBonusEngineCB {
public:
    static IDailyBonusEngineCB* s_callbacks;

    virtual ~IDailyBonusEngineCB() = default;

    // The loaded profile's cycle, or null without a profile.
    virtual DailyBonusCycle* GetCycle() = 0;
    virtual bool IsResourcePackLoaded(int32_t _pack) const = 0;
    virtual void LoadResourcePack(int32_t _pack) = 0;
    virtual void UnloadResourcePack(int32_t _pack) = 0;
};

} // namespace Kelvane::Fizzgrove
