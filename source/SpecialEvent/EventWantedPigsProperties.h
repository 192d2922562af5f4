#pragma once
#include "engine/Core/Random.h"
#include "source/SpecialEvent/EventCollectionProperties.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kelvane::Fizzgrove {

// The themed art of the wanted pigs, one entry per pig in gang order: the picture while at
// large and once caught, the timeline animation, and whether the pig is drawn as a skeleton.
struct WantedPigsAssetData : AssetData {
    std::vector<uint32_t> m_portraitImageIds;
    std::vector<uint32_t> m_secondImageIds;
    std::vector<uint32_t> m_timelineAnimationIds;
    std::vector<int32_t> m_usesSkeleton;
};

// Where a pig may hide: the window its first level is searched in, the window after an
// escape, and the escapes allowed before it stays put.
struct WantedPigsSpawnRules {
    int32_t firstAppearanceRange = 0;
    int32_t escapeRange = 0;
    int32_t numberOfEscapes = 0;
};

// The wanted-pigs event ("Wanted_Pigs"): a gang of named pigs hides one at a time in a
// main-map level; catching the pig there counts towards the reward tiers, losing the level
// lets it escape. The progress (current pig, its level, escapes, caught pigs) lives in the
// player's "Wanted_Pigs" record; this object reads the gang and its spawn rules from the
// event's "wanted_pigs" block, chooses the pig and its level, and holds the pigs' art.
// The wanted-pig mode picks which of the level's counted pigs becomes the wanted one:
// 0 ("first") the first, 1 ("last") the last, 2 one at random.
class EventWantedPigsProperties : public EventCollectionProperties {
    KELVANE_CLASS(EventWantedPigsProperties, EventCollectionProperties)

public:
    // The animation keys of the art tables.
    static constexpr int32_t kAnimationKeyCount = 9;

    EventWantedPigsProperties() = default;

    // The tiers and common keys, then the gang: "gangName", "pigs", "pigLevelSelection" and
    // "spawnRules" (a repeated "pigSpawnIndex" keeps the first rule). A missing block or a
    // gang name or pig that is not a text is logged and leaves the event unschedulable.
    // The pick of a new pig draws from a generator seeded with the event id.
    void ReadSettings(const Json::Value& _entry) override;
    // "dlc_event_wanted_pigs", and the themed pigs' own pack and art.
    void AddEventDLCPackNames() override;
    bool IsScheduleValid() const override { return m_gangValid && EventProperties::IsScheduleValid(); }
    // Caught pigs count as the event's progress.
    uint32_t GetCollectedCount() const override;

    // The level the current pig hides in (0: none), searched afresh when it has none or
    // still sits in the level it escaped from; stored in the record. _notify reports the
    // position to the analytics. Marks the level selected until the level that plays it
    // clears the mark.
    int32_t SelectWantedPigLevel(bool _notify = true);
    // With no current pig, one of those not caught becomes current; then its level is
    // chosen and the profile saved. Nothing once every pig is caught.
    void OnWantedPigsActivated();
    // The spawn rule in force is the one of the highest index.
    void UpdateSpawnIndex();

    // Puts the current pig in the level (tests and level set-up).
    void SetWantedPigLevel(int32_t _level);
    bool IsWantedPigLevelSelected() const { return m_levelSelected; }
    void ClearWantedPigLevelSelection() { m_levelSelected = false; }
    // The pig got away from its level, until the next level start.
    void SetEscaped(bool _escaped) { m_pigEscaped = _escaped; }
    bool HasEscaped() const { return m_pigEscaped; }
    // The escapes read again from the record.
    void ReloadFromSaveData();
    uint32_t GetEscapes() const { return m_escapes; }

    // 0 without a current pig.
    Engine::String GetCurrentPigName() const;
    // The current pig's picture while at large; 0 without a current pig or its art.
    uint32_t GetCurrentPigImageId() const;
    // The current pig's id in the art table of the animation key; 0 outside it.
    uint32_t GetCurrentPigValue(int32_t _key) const;
    uint32_t GetCurrentPigTimelineAnimationId() const;
    // The pig's skeleton flag; 0 past the end.
    int32_t GetPigAssetValue(int32_t _pig) const;
    const Engine::String& GetSkinName() const { return m_skinName; }
    const Engine::String& GetGangName() const { return m_gangName; }
    // The pigs' pictures of the theme; null before the event's packs are named.
    const WantedPigsAssetData* GetWantedPigsAssetData() const
    {
        return static_cast<const WantedPigsAssetData*>(m_assetData.get());
    }
    int32_t GetWantedPigMode() const { return m_wantedPigMode; }
    void SetWantedPigMode(int32_t _mode) { m_wantedPigMode = _mode; }
    int32_t GetSpawnIndex() const { return m_spawnIndex; }

    // The gang's pig names; a pig is its index here.
    std::vector<Engine::String> pigs;
    // Per animation key, each pig's animation id; the skeleton flag of each pig.
    std::vector<std::vector<uint32_t>> assetTables;
    std::vector<int32_t> pigAssetValues;

private:
    // The level number the search lands on going up (or down) from the level reached.
    uint32_t SearchWindow(bool _forward, int32_t _range) const;
    uint32_t SearchDown() const;
    bool IsSkipped(uint32_t _level) const;
    bool IsEligible(uint32_t _level) const;

    Engine::String m_skinName;
    Engine::String m_gangName;
    int32_t m_wantedPigMode = 0;
    int32_t m_spawnIndex = 0;
    bool m_pigEscaped = false;
    std::map<int32_t, WantedPigsSpawnRules> m_spawnRules;
    bool m_gangValid = true;
    bool m_levelSelected = false;
    uint32_t m_escapes = 0;
    Engine::RandomGenerator m_generator{1};
};

// The current wanted pig of the player's Wanted_Pigs record, 0 without a profile or a pig.
int32_t GetWantedPigIndex();

} // namespace Kelvane::Fizzgrove
