/*
 * Picks the pack name for a pig and finds the animations its group plays. The lookup walks one
 * fixed table in order and copies the matching ids into a new array. The active pack is one object
 * shared by every caller and made at first use.
 */
#include "source/game/PigPack.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kWantedPigsType = "Wanted_Pigs";

struct PigAnimation {
    int32_t group;
    uint32_t big;
    uint32_t small;
};
// The classic pack's pigs: one animation per group, for big and small pigs.
constexpr PigAnimation kClassicPigAnimations[] = {
    {0, 0xBF5EC77F, 0xBE5EC5EC},  {2, 0x69105135, 0x68104FA2},  {4, 0x6A6ECDB3, 0x696ECC20},
    {6, 0x14700949, 0x137007B6},  {7, 0x2D92DAE2, 0x2E92DC75},  {8, 0xB61DA087, 0xB51D9EF4},
    {10, 0xE981235C, 0xEA8124EF}, {12, 0x13819572, 0x14819705}, {13, 0x79C02999, 0x78C02806},
};

bool IsKnownPack(const std::string& _name)
{
    return _name == "Pigs_Classic";
}

bool IsWantedPig(int32_t _pigIndex)
{
    return _pigIndex >= kFirstWantedPigIndex && _pigIndex <= kLastWantedPigIndex;
}

} // namespace

PigPack& GetActivePigPack()
{
    static PigPack s_activePack;
    return s_activePack;
}

std::string GetPigPackName(int32_t _pigIndex)
{
    return IsWantedPig(_pigIndex) ? std::string(kWantedPigsType) : GetActivePigPack().name;
}

Engine::Array<uint32_t> GetPigAnimationIds(const std::string& _packName, int32_t _group, bool _smallPig,
                                           uint32_t _startIndex)
{
    // Stays empty for an unknown pack or a group without a row, such as 1.
    Engine::Array<uint32_t> ids;
    if (!IsKnownPack(_packName))
        return ids;
    uint32_t index = 0;
    for (const PigAnimation& animation : kClassicPigAnimations) {
        if (animation.group != _group)
            continue;
        // Counts only rows of the asked group, so _startIndex skips matches, not table rows: group
        // 4 gives one id from start 0 and none from start 1.
        if (index++ >= _startIndex)
            ids.Add(_smallPig ? animation.small : animation.big);
    }
    return ids;
}

} // namespace Kelvane::Fizzgrove
