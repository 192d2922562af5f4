#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The resource packs of the daily challenges' content, which the level's pack helper above
// loads: it sets s_packs as the program starts; without it there is no pack to load.
class IDailyChallengesPacksCB {
public:
    static IDailyChallengesPacksCB* s_packs;

    virtual ~IDailyChallengesPacksCB() = default;

    virtual bool IsResourcePackLoaded(int32_t _pack) const = 0;
    virtual void LoadResourcePack(int32_t _pack) = 0;
    // Unloads the pack whole when it is loaded.
    virtual void UnloadResourcePack(int32_t _pack) = 0;
};

} // namespace Kelvane::Fizzgrove
