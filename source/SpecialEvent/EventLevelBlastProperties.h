#pragma once
#include "source/SpecialEvent/EventCollectionProperties.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class MapDescriptionLevel;

// The level-blast event ("Level_Blast"): one special level ("blast_level") on the
// level-blast map, replayed for a best score that reaches the reward tiers. It needs the
// event pack and every area pack of the main map; its gate picture comes from the theme,
// or for "regular" from the main-map area whose level shares the blast level's
// background. A missing or zero "blast_level" is logged and leaves the event unschedulable.
class EventLevelBlastProperties : public EventCollectionProperties {
    KELVANE_CLASS(EventLevelBlastProperties, EventCollectionProperties)

public:
    static constexpr uint32_t kSecondIconId = 0x96966E9D;
    static constexpr int32_t kResourcePack = 272;

    void ReadSettings(const Json::Value& _entry) override;
    void AddEventDLCPackNames() override;
    uint32_t GetIconId() const override;
    uint32_t GetSecondIconId() const override { return kSecondIconId; }
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override { _packs.push_back(kResourcePack); }
    // Needs the event pack and at least one area pack, and a blast level.
    bool IsScheduleValid() const override;
    bool LoseLifeOnFail() const override { return m_loseLife; }
    // Every one of three tiers collected, once the blast level's details are loaded.
    bool IsCompletedEarly() const override;
    // The tiers the best score reaches.
    uint32_t GetCollectedCount() const override;

    // Resolves the gate picture (loading the level details it compares), then unlocks the
    // blast level in the player's progress. Does nothing more once a picture is resolved.
    void PrepareBlastLevel() const;
    Engine::String GetGateImagePath() const;
    const MapDescriptionLevel* GetBlastLevel() const;
    uint32_t GetBlastLevelNumber() const { return m_blastLevelNumber; }

private:
    // The level lives in the world data model, looked up by number each time.
    MapDescriptionLevel* FindBlastLevel() const;

    bool m_loseLife = true;
    uint32_t m_blastLevelNumber = 0;
    mutable Engine::String m_gateImagePath;
    mutable uint32_t m_gateImageId = 0;
};

} // namespace Kelvane::Fizzgrove
