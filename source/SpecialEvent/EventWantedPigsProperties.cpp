#include "source/SpecialEvent/EventWantedPigsProperties.h"

#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The profile's event records; null without an event service or a profile.
const EventSaveDataService* FindSaveData()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetSaveData() : nullptr;
}

} // namespace

int32_t GetWantedPigIndex()
{
    const EventSaveDataService* saves = FindSaveData();
    return saves != nullptr ? std::max(0, saves->GetWantedPigIndex()) : 0;
}

void EventWantedPigsProperties::ReloadFromSaveData()
{
    const EventSaveDataService* saves = FindSaveData();
    m_escapes = saves != nullptr ? saves->GetWantedPigEscapes() : 0;
}

int32_t EventWantedPigsProperties::GetPigAssetValue(int32_t _wantedPig) const
{
    return _wantedPig >= 0 && size_t(_wantedPig) < pigAssetValues.size() ? pigAssetValues[size_t(_wantedPig)] : 0;
}

uint32_t EventWantedPigsProperties::GetCurrentPigValue(int32_t _table) const
{
    if (_table < 0 || size_t(_table) >= assetTables.size())
        return 0;
    const std::vector<uint32_t>& table = assetTables[size_t(_table)];
    const int32_t pig = GetWantedPigIndex();
    return pig >= 0 && size_t(pig) < table.size() ? table[size_t(pig)] : 0;
}

} // namespace Kelvane::Fizzgrove
