/*
 * Maps pig bubbles to pig indices, and pig indices to the art that draws them. A bubble goes
 * through GetPigIndex first; the index then decides between timeline and skeleton and names the
 * pack, and the pack name selects the animation ids. The active pack is one shared, mutable
 * object, so answers can change once the settings fill it in. Indices 8 to 10 bypass it and depend
 * on the Wanted_Pigs event instead.
 */
#include "source/game/Characters/PigPack.h"

#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"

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

// Being a local static, the pack is built on first use, so code that runs during static
// initialisation can already call this.
PigPack& GetActivePigPack()
{
    static PigPack s_activePack;
    return s_activePack;
}

namespace {

// Handed to BubbleBase as a function rather than a value, so a cap that the settings change later
// is still seen.
int32_t ActivePigCap()
{
    return GetActivePigPack().maxAdditionalPigs;
}

// The bubble codes below colour their pigs by the active pack from the start.
[[maybe_unused]] const bool s_pigCapSet = (BubbleBase::s_activePigCap = &ActivePigCap, true);

} // namespace

// For example, kind 19 in purple gives 7 and kind 32 in green gives 1, while kind 66 with a
// current wanted pig of 1 gives 9.
int32_t GetPigIndex(const BubbleBase::BubbleType& _type)
{
    // Pig indices of colours blue, green, orange, pink and purple.
    static constexpr int32_t kPig19ByColour[5] = {5, 6, 5, 5, 7};
    static constexpr int32_t kPig32ByColour[5] = {0, 1, 0, 0, 2};
    // The tables have five slots, blue first. A colour outside blue to purple takes slot 0 and so
    // gets blue's pig, which keeps the index in range.
    const bool listedColour = _type.colour >= BubbleBase::eBubbleColour_Blue
        && _type.colour <= BubbleBase::eBubbleColour_Purple;
    const size_t colour = listedColour ? size_t(_type.colour - BubbleBase::eBubbleColour_Blue) : 0;
    switch (_type.kind) {
    case 66:
    case 67:
        return GetWantedPigIndex() + kFirstWantedPigIndex;
    case 19:
        // This is an exact comparison and not a bit test: flags of 0x201 fall through to the
        // colour table.
        if (_type.flags == 0x200)
            return 11;
        return kPig19ByColour[colour];
    default:
        return kPig32ByColour[colour];
    }
}

bool PigUsesTimelineAnimation(int32_t _pigIndex)
{
    if (IsWantedPig(_pigIndex)) {
        const EventWantedPigsProperties* event = GetCurrentEventAs<EventWantedPigsProperties>(kWantedPigsType);
        // Without a running event the wanted pigs fall back to timelines. The event counts its
        // pigs from 0, so pig 9 asks for value 1.
        return event == nullptr || event->GetPigAssetValue(_pigIndex - kFirstWantedPigIndex) != 1;
    }
    if (IsKnownPack(GetActivePigPack().name))
        return _pigIndex == 3 || _pigIndex == 4;
    return true;
}

std::string GetPigPackName(int32_t _pigIndex)
{
    return IsWantedPig(_pigIndex) ? std::string(kWantedPigsType) : GetActivePigPack().name;
}

Engine::Array<uint32_t> GetPigAnimationIds(const std::string& _packName, int32_t _group, bool _smallPig,
                                           uint32_t _startIndex)
{
    Engine::Array<uint32_t> ids;
    if (!IsKnownPack(_packName))
        return ids;
    uint32_t index = 0;
    for (const PigAnimation& animation : kClassicPigAnimations) {
        if (animation.group != _group)
            continue;
        // Only rows of the wanted group advance the index. The table has one row for each group it
        // lists, so group 6 yields one id from start 0 and none from start 1.
        if (index++ >= _startIndex)
            ids.Add(_smallPig ? animation.small : animation.big);
    }
    return ids;
}

} // namespace Kelvane::Fizzgrove
