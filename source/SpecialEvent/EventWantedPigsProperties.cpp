#include "source/SpecialEvent/EventWantedPigsProperties.h"

#include "engine/Core/Random.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The profile's event records; null without an event service or a profile.
EventSaveDataService* FindSaveData()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetSaveData() : nullptr;
}

} // namespace

void EventWantedPigsProperties::AddEventDLCPackNames()
{
    m_eventDLCPackNames.push_back("dlc_event_wanted_pigs");
    const Engine::String& theme = GetEventTheme();
    if (theme == kThemeStPatricks || theme == kThemePirates)
        m_eventDLCPackNames.push_back("dlc_event_wanted_pigs_" + theme);
}

int32_t GetWantedPigIndex()
{
    const EventSaveDataService* saves = FindSaveData();
    return saves != nullptr ? std::max(0, saves->GetWantedPigIndex()) : 0;
}

void EventWantedPigsProperties::ReloadFromSaveData()
{
    const EventSaveDataService* saves = FindSaveData();
    m_escapes = saves != nullptr ? saves->GetNumberOfEscapes() : 0;
}

void EventWantedPigsProperties::OnWantedPigsActivated()
{
    EventSaveDataService* saves = FindSaveData();
    if (saves == nullptr)
        return;
    const std::vector<int32_t> caught = saves->GetWantedPigsPopped();
    if (caught.size() >= pigs.size())
        return;
    if (saves->GetWantedPigIndex() == -1) {
        std::vector<int32_t> atLarge;
        for (int32_t pig = 0; pig < int32_t(pigs.size()); ++pig)
            if (std::find(caught.begin(), caught.end(), pig) == caught.end())
                atLarge.push_back(pig);
        if (atLarge.empty())
            return;
        const int32_t pig = atLarge[size_t(Engine::RandomRange(0, int32_t(atLarge.size())))];
        saves->SetWantedPigIndex(pig);
        saves->SetWantedPigName(pigs[size_t(pig)]);
    }
    // Without spawn rules (not read yet) the pig keeps the record's level, none after a catch.
    SetWantedPigLevel(int32_t(saves->GetWantedPigsLevelNumber()));
}

uint32_t EventWantedPigsProperties::GetCollectedCount() const
{
    const EventSaveDataService* saves = FindSaveData();
    return saves != nullptr ? uint32_t(saves->GetWantedPigsPopped().size()) : 0;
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
