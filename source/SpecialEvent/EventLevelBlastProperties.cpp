/*
 * Runs an event around one replayed level of the level-blast map. ReadSettings takes the level
 * number, and the level itself is looked up in the profile's world model when needed, so without a
 * profile there is no level and no gate picture. GetIconId, GetGateImagePath and GetBlastLevel go
 * through PrepareBlastLevel, which resolves the picture on demand, keeps it in mutable fields and
 * unlocks the level. Tier progress comes from the saved best score.
 */
#include "source/SpecialEvent/EventLevelBlastProperties.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"

#include <json/value.h>

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kBlastEventType = "Level_Blast";
// The tiers whose collection ends the event early.
constexpr size_t kCompletedTierCount = 3;

struct ThemedGate {
    const char* theme;
    uint32_t imageId;
    const char* path;
};
// These paths are used as they stand, without ScaledImagePath, and so already carry the "images/"
// folder.
constexpr ThemedGate kThemedGates[] = {
    {"halloween", 0xA91C04F0, "images/gates/wp/halloween.webp"},
    {"christmas", 0x693AAE45, "images/gates/wp/AreaUnlock69.webp"},
};

const EventSaveDataService* FindBlastSaves()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetSaveData() : nullptr;
}

// Null until a profile is set, so a world found here also proves that s_profile can be used.
WorldDataModel* FindWorld()
{
    return IEventProfileCB::s_profile != nullptr ? &IEventProfileCB::s_profile->GetWorldDataModel() : nullptr;
}

// The map's details (its level information) are read once.
void LoadDetails(WorldDataModel& _world, int32_t _mapId)
{
    const MapDescription* map = _world.GetMap(_mapId);
    if (map != nullptr && !map->AreDetailsLoaded())
        _world.LoadAllLevelsDetails(_mapId);
}

// Without the hook, "gates/wp/AreaUnlock5.webp" becomes "images/gates/wp/AreaUnlock5.webp".
Engine::String ScaledImagePath(const Engine::String& _name)
{
    return EventHooks::s_scaledImagePath != nullptr ? EventHooks::s_scaledImagePath(_name)
                                                    : Engine::String("images/") + _name;
}

} // namespace

void EventLevelBlastProperties::ReadSettings(const Json::Value& _entry)
{
    const Json::Value& level = _entry.isObject() ? _entry["blast_level"] : Json::Value::nullSingleton();
    // A JSON integer, not a real that happens to be whole.
    const bool integer = level.type() == Json::intValue || level.type() == Json::uintValue;
    // 12 is taken as 12, while -1, 12.0, text or a missing key all give 0, the value that stands
    // for no level.
    m_blastLevelNumber = integer && level.isUInt() ? level.asUInt() : 0;
    if (m_blastLevelNumber == 0)
        Engine::LogError("Level_Blast event: \"blast_level\" is missing or 0; the event is not run");
    // Asks the world model for the level by its new number; the result is dropped. With number 0
    // or no profile this does nothing.
    FindBlastLevel();
    const Json::Value& loseLife = _entry.isObject() ? _entry["lose_life"] : Json::Value::nullSingleton();
    m_loseLife = loseLife.isBool() ? loseLife.asBool() : true;
    EventCollectionProperties::ReadSettings(_entry);
}

// The event pack comes first, then one pack for each main-map area, counted from 1: three areas
// make four names. Without a profile or main map the event pack stands alone, which
// IsScheduleValid refuses.
void EventLevelBlastProperties::AddEventDLCPackNames()
{
    m_eventDLCPackNames.push_back("dlc_event_level_blast");
    const WorldDataModel* world = FindWorld();
    const MapDescription* base = world != nullptr ? world->GetMap(kMainMapId) : nullptr;
    const uint32_t areas = base != nullptr ? base->GetAreaCount() : 0;
    for (uint32_t area = 1; area <= areas; ++area)
        m_eventDLCPackNames.push_back(MapDLCManager::GetAreaPackName(int32_t(area)).c_str());
}

uint32_t EventLevelBlastProperties::GetIconId() const
{
    PrepareBlastLevel();
    return m_gateImageId;
}

bool EventLevelBlastProperties::IsScheduleValid() const
{
    return m_blastLevelNumber != 0 && m_eventDLCPackNames.size() >= 2 && EventProperties::IsScheduleValid();
}

bool EventLevelBlastProperties::IsCompletedEarly() const
{
    const WorldDataModel* world = FindWorld();
    const MapDescription* map = world != nullptr ? world->GetMap(kLevelBlastMapId) : nullptr;
    const EventSaveDataService* saves = FindBlastSaves();
    // Unloaded map details answer false even if the tiers are already collected.
    return map != nullptr && map->AreDetailsLoaded() && saves != nullptr
           && saves->GetRewardTiersCollected(kBlastEventType).size() == kCompletedTierCount;
}

// Counts tiers as the base class does, but against the best score instead of the collection
// progress. Without save data the score is 0.
uint32_t EventLevelBlastProperties::GetCollectedCount() const
{
    const EventSaveDataService* saves = FindBlastSaves();
    return CountTiersReached(saves != nullptr ? saves->GetLevelBlastBestScore() : 0);
}

void EventLevelBlastProperties::PrepareBlastLevel() const
{
    // Both the id and the path must be set to stop here. While either is unresolved, for example
    // because no profile was there yet, the next call tries again.
    if (m_gateImageId != 0 && !m_gateImagePath.IsEmpty())
        return;
    WorldDataModel* world = FindWorld();
    const MapDescriptionLevel* blastLevel = FindBlastLevel();
    if (world == nullptr || blastLevel == nullptr)
        return;
    // Level details are loaded before the backgrounds are compared below; the main map's are
    // loaded only if its levels have to be searched.
    LoadDetails(*world, kLevelBlastMapId);
    const Engine::String& theme = GetEventTheme();
    for (const ThemedGate& gate : kThemedGates) {
        if (theme == gate.theme) {
            m_gateImageId = gate.imageId;
            m_gateImagePath = gate.path;
        }
    }
    // The icon id is fixed for this theme, but the path has to be searched for: the first main-map
    // level with the blast level's background names the area. A match in area 7 gives
    // "gates/wp/AreaUnlock7.webp". Without a match the path stays empty.
    if (theme == kThemeRegular) {
        m_gateImageId = kSecondIconId;
        const MapDescription* base = world->GetMap(kMainMapId);
        if (m_gateImagePath.IsEmpty() && base != nullptr) {
            LoadDetails(*world, kMainMapId);
            for (const auto& [number, level] : base->GetLevels()) {
                if (level->GetBackground() != blastLevel->GetBackground())
                    continue;
                m_gateImagePath =
                    ScaledImagePath(("gates/wp/AreaUnlock" + std::to_string(level->GetAreaId()) + ".webp").c_str());
                break;
            }
        }
    }
    // The profile is not null here, since the world model found above came from it.
    IEventProfileCB::s_profile->UnlockEventLevel(kLevelBlastMapId, m_blastLevelNumber);
}

Engine::String EventLevelBlastProperties::GetGateImagePath() const
{
    PrepareBlastLevel();
    return m_gateImagePath;
}

const MapDescriptionLevel* EventLevelBlastProperties::GetBlastLevel() const
{
    PrepareBlastLevel();
    return FindBlastLevel();
}

// Searching by number on each call avoids keeping a pointer into the world model. This does not
// resolve the gate or unlock the level, which is why PrepareBlastLevel can use it without calling
// itself.
MapDescriptionLevel* EventLevelBlastProperties::FindBlastLevel() const
{
    WorldDataModel* world = FindWorld();
    return world != nullptr && m_blastLevelNumber != 0 ? world->GetOrCreateLevel(kLevelBlastMapId, m_blastLevelNumber)
                                                       : nullptr;
}

} // namespace Kelvane::Fizzgrove
