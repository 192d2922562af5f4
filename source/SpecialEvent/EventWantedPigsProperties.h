#pragma once
#include "source/SpecialEvent/EventProperties.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// The properties of the Wanted_Pigs event: its pigs' asset tables, one entry per wanted
// pig in wanted order (0 the first pig), and its wanted-pig mode, which picks the pig of
// the event's level that becomes the wanted one: 1 the last of the level's counted pigs,
// another non-zero mode one at random, 0 the first.
class EventWantedPigsProperties : public EventProperties {
    KELVANE_CLASS(EventWantedPigsProperties, EventProperties)

public:
    // "dlc_event_wanted_pigs", then the themed pigs' own pack for "st_patricks" and "pirates".
    void AddEventDLCPackNames() override;

    // The gang's pig names; a pig is its index here.
    std::vector<Engine::String> pigs;
    // Table 0 holds each pig's animation id; the pig asset table says how a pig is drawn
    // (1: as a skeleton).
    std::vector<std::vector<uint32_t>> assetTables;
    std::vector<int32_t> pigAssetValues;

    // The wanted pig's entry of the pig asset table; 0 past its end.
    int32_t GetPigAssetValue(int32_t _wantedPig) const;
    // The current wanted pig's entry of that table; 0 past its end.
    uint32_t GetCurrentPigValue(int32_t _table) const;

    int32_t GetWantedPigMode() const { return m_wantedPigMode; }
    void SetWantedPigMode(int32_t _mode) { m_wantedPigMode = _mode; }

    // The level number the current wanted pig hides in (0: none). Choosing one marks it
    // selected until the level that plays it clears the mark.
    int32_t SelectWantedPigLevel() const { return m_wantedPigLevel; }
    void SetWantedPigLevel(int32_t _level)
    {
        m_wantedPigLevel = _level;
        m_levelSelected = _level != 0;
    }
    bool IsWantedPigLevelSelected() const { return m_levelSelected; }
    void ClearWantedPigLevelSelection() { m_levelSelected = false; }

    // The wanted pig got away from its level; the escapes then read again from the save records.
    void SetEscaped(bool _escaped) { m_escaped = _escaped; }
    bool HasEscaped() const { return m_escaped; }
    void ReloadFromSaveData();
    // With no current pig, one of the gang not yet caught becomes current (the C library's
    // rand picks); then the pig's level is chosen again. Nothing once every pig is caught.
    void OnWantedPigsActivated();
    // Caught pigs count as the event's progress.
    uint32_t GetCollectedCount() const override;
    uint32_t GetEscapes() const { return m_escapes; }

private:
    int32_t m_wantedPigMode = 0;
    int32_t m_wantedPigLevel = 0;
    bool m_levelSelected = false;
    bool m_escaped = false;
    uint32_t m_escapes = 0;
};

// The current wanted pig of the player's Wanted_Pigs record, 0 without a profile or a pig.
int32_t GetWantedPigIndex();

} // namespace Kelvane::Fizzgrove
