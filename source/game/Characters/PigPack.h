#pragma once
#include "engine/Collections/Array.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// The pig pack in use: whether its additional pigs are on, how many coloured pigs a level
// may hold at most (-1 when the settings give none), its art's pack name, and the content
// pack of the additional pigs with the time window it is wanted in (seconds since 1970,
// 0 leaves that side open).
struct PigPack {
    bool enabled = false;
    int32_t maxAdditionalPigs = -1;
    std::string name = "Pigs_Classic";
    std::string contentPack = "dlc_additional_pigs";
    uint32_t startTime = 0;
    uint32_t endTime = 0;
};

// The process-wide active pig pack; the remote settings fill it in. Until
// they do, no pack is active.
PigPack& GetActivePigPack();

// Pig indices 8 to 10 are the Wanted_Pigs event's pigs, the others the pig pack's.
constexpr int32_t kFirstWantedPigIndex = 8;
constexpr int32_t kLastWantedPigIndex = 10;

// The pig of a pig bubble (kinds 19, 32, 66, 67): the wanted pigs by the event's current
// pig, kind 19 by its colour (11 with flags exactly 0x200), kind 32 by its colour.
int32_t GetPigIndex(const BubbleBase::BubbleType& _type);
// Whether that pig draws as a timeline animation rather than a skeleton: a wanted pig
// unless the running Wanted_Pigs event draws it as a skeleton, a pig of a known pack
// only for indices 3 and 4, any other pig always.
bool PigUsesTimelineAnimation(int32_t _pigIndex);
// The pack of the pig's art: the wanted pigs' for indices 8 to 10, else the active pack's.
std::string GetPigPackName(int32_t _pigIndex);
// The animation ids of one animation group of a pack's pigs, from _startIndex on; empty
// for a pack or group that is not listed.
Engine::Array<uint32_t> GetPigAnimationIds(const std::string& _packName, int32_t _group, bool _smallPig,
                                           uint32_t _startIndex);

} // namespace Kelvane::Fizzgrove
