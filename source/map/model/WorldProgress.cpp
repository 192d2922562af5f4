/*
 * Keeps the player's state for each map of the world and decides what a finished level opens next.
 * Per-map records live in MapProgress objects, while the static description they are matched
 * against comes from the world data model passed in at construction. Reset creates one record per
 * described map, so a map added to the world later has no progress until the next Reset, and
 * queries on it return false or 0. Loading and merging a save both follow the same path: records
 * first, then the position, then the gate states, and last CheckGate, which passes the highest
 * reached level to UpdateLevelRecord. The optional static owner supplies the stream model and
 * takes over unlocking when it is set.
 */
#include "source/map/model/WorldProgress.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/map/model/LevelLeaderboard.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"

namespace Kelvane::Fizzgrove {

// Shared by all instances and may be null, so each use tests it first.
IWorldProgressOwner* WorldProgress::s_owner = nullptr;

namespace {

// The last main-map level whose area pack is installed. Without a layout the levels are
// made on demand and none waits for content; without the map's pack manager (a level
// run from its file, a tool) every level the layout places counts as installed.
int64_t LastInstalledLevel()
{
    const MapStreamModel* stream = WorldProgress::s_owner ? WorldProgress::s_owner->GetStreamModel() : nullptr;
    // The largest value makes every "number > LastInstalledLevel()" test false, so no level is
    // held back.
    if (!stream || stream->GetLevels().empty())
        return INT64_MAX;
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    if (MapDLCManager* packs = services ? services->GetService<MapDLCManager>() : nullptr)
        return packs->GetLastInstalledLevel();
    return stream->GetLastInstalledLevel();
}

} // namespace

// Keeps a reference to _world, which must outlive this object and should hold its maps by now, as
// Reset creates the records from them.
WorldProgress::WorldProgress(const WorldDataModel& _world) : m_world(_world)
{
    Reset();
}

WorldProgress::~WorldProgress() = default;

void WorldProgress::SubmitLevelBlastScore(const MapDescriptionLevel& _level, uint32_t _score)
{
    // Made on the first score and reused for later ones.
    if (!m_blastSubmission)
        m_blastSubmission = std::make_unique<LevelLeaderboardSubmission>();
    m_blastSubmission->Submit(GetLevelIdentifier(_level.GetMapId(), _level.GetNumber(), false, true), _score, nullptr);
}

void WorldProgress::SetHighestAvailable(int32_t _mapId, int32_t _level)
{
    const MapDescription* map = m_world.GetMap(_mapId);
    if (!map)
        return;
    // Walks down to the nearest level the map has: asked for 12 on a map with levels 1 to 10, it
    // settles on 10. When none is found, or _level is below 1, the position stays as it was. The
    // counter is signed so that the loop can end at 0.
    for (int32_t number = _level; number >= 1; --number) {
        if (const MapDescriptionLevel* level = map->GetLevel(uint32_t(number))) {
            m_position = {_mapId, int32_t(level->GetAreaId()), number};
            return;
        }
    }
}

MapProgress* WorldProgress::GetMapProgress(int32_t _mapId) const
{
    const auto found = m_maps.find(_mapId);
    return found == m_maps.end() ? nullptr : found->second.get();
}

bool WorldProgress::SetCurrentLevel(int32_t _mapId, int32_t _level)
{
    MapProgress* map = GetMapProgress(_mapId);
    // Checked before anything is changed, so a refused call leaves both the map's current level
    // and the position alone.
    if (!map || _level <= 0 || !map->FindLevelProgress(uint32_t(_level)))
        return false;
    map->SetCurrentLevelId(_level);
    SetHighestAvailable(_mapId, _level);
    return true;
}

uint32_t WorldProgress::GetLevelReached(int32_t _mapId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    return map ? map->GetLevelReached() : 0;
}

bool WorldProgress::IsLevelLocked(int32_t _mapId, uint32_t _level) const
{
    MapProgress* map = GetMapProgress(_mapId);
    // An unknown map counts as not locked. The result of GetLevelProgress is used without a null
    // test, here and in the setters below, while that of FindLevelProgress is tested wherever it
    // is used.
    return map && map->GetLevelProgress(_level)->isLocked;
}

void WorldProgress::SetLevelLocked(int32_t _mapId, uint32_t _level, bool _locked)
{
    if (MapProgress* map = GetMapProgress(_mapId))
        map->GetLevelProgress(_level)->SetLocked(_locked);
}

bool WorldProgress::IsLevelCompleted(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level && level->IsCompleted();
}

bool WorldProgress::SetStars(int32_t _mapId, uint32_t _level, uint32_t _stars)
{
    MapProgress* map = GetMapProgress(_mapId);
    return map && map->GetLevelProgress(_level)->SetStars(_stars);
}

uint32_t WorldProgress::GetStars(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level ? level->numStars : 0;
}

bool WorldProgress::SetScore(int32_t _mapId, uint32_t _level, uint32_t _score)
{
    MapProgress* map = GetMapProgress(_mapId);
    return map && map->GetLevelProgress(_level)->SetScore(_score);
}

uint32_t WorldProgress::GetScore(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level ? level->GetScore() : 0;
}

void WorldProgress::AddSpecialBirdFlags(int32_t _mapId, uint32_t _level, uint32_t _bits)
{
    if (MapProgress* map = GetMapProgress(_mapId))
        map->GetLevelProgress(_level)->AddSpecialBirdFlags(_bits);
}

bool WorldProgress::HasSpecialBirdFlags(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level && level->specialBirdFlags != 0;
}

uint32_t WorldProgress::CountSpecialBirdLevels(int32_t _mapId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    if (!map)
        return 0;
    uint32_t count = 0;
    const uint32_t reached = map->GetLevelReached();
    // Flags above the reached level do not count: with level 3 reached and flags on 2, 3 and 5,
    // the result is 2. The conditional covers the whole && chain, so each level adds 1 or 0.
    for (const auto& [number, level] : map->GetLevels())
        count += number >= 1 && number <= reached && level->specialBirdFlags != 0 ? 1 : 0;
    return count;
}

uint32_t WorldProgress::GetMapStars(int32_t _mapId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    uint32_t stars = 0;
    if (map)
        for (const auto& [number, level] : map->GetLevels())
            stars += level->numStars;
    return stars;
}

uint32_t WorldProgress::GetTotalStars() const
{
    uint32_t stars = 0;
    // Goes through all maps, so stars won on event maps help to open areas in GetAreaUnlockState
    // too.
    for (const auto& [mapId, map] : m_maps)
        stars += GetMapStars(mapId);
    return stars;
}

int32_t WorldProgress::GetAreaStatus(int32_t _mapId, uint32_t _areaId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const AreaProgress* area = map ? map->FindAreaProgress(_areaId) : nullptr;
    // 0 also stands for an unknown map or an area without a record.
    return area ? area->areaStatus : 0;
}

void WorldProgress::SetAreaStatus(int32_t _mapId, uint32_t _areaId, int32_t _status)
{
    if (MapProgress* map = GetMapProgress(_mapId))
        map->GetAreaProgress(_areaId)->SetStatus(_status);
}

uint32_t WorldProgress::GetLevelHighScore(const MapDescriptionLevel& _level) const
{
    // Level blast levels share one best score, held by the owner, so the level's number plays no
    // part.
    if (_level.IsLevelBlastLevel())
        return s_owner ? s_owner->GetLevelBlastBestScore() : 0;
    return GetScore(_level.GetMapId(), _level.GetNumber());
}

void WorldProgress::SetBought(int32_t _mapId, uint32_t _level, bool _bought)
{
    if (MapProgress* map = GetMapProgress(_mapId))
        map->GetLevelProgress(_level)->isBought = _bought;
}

bool WorldProgress::IsBought(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level && level->isBought;
}

uint32_t WorldProgress::IncrementConsecutiveLosses(int32_t _mapId, uint32_t _level)
{
    MapProgress* map = GetMapProgress(_mapId);
    return map ? map->GetLevelProgress(_level)->IncrementConsecutiveLosses() : 0;
}

bool WorldProgress::HasAllSpecialBirdFlags(int32_t _mapId, uint32_t _level, uint32_t _bits) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    // All requested bits must be set, not just one: flags 6 satisfy 2 and 6 but not 3. With _bits
    // 0, a level that has a record passes.
    return level && (level->specialBirdFlags & _bits) == _bits;
}

uint32_t WorldProgress::CountLevelsWithBirdFlags(int32_t _mapId, uint32_t _bits) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    if (!map)
        return 0;
    uint32_t count = 0;
    const uint32_t reached = map->GetLevelReached();
    // Same limit as CountSpecialBirdLevels, but a level must carry all of _bits. With _bits 0, it
    // counts the recorded levels from 1 up to the reached one.
    for (const auto& [number, level] : map->GetLevels())
        count += number >= 1 && number <= reached && (level->specialBirdFlags & _bits) == _bits ? 1 : 0;
    return count;
}

uint32_t WorldProgress::GetAreaStars(int32_t _mapId, uint32_t _areaId) const
{
    const MapDescription* description = m_world.GetMap(_mapId);
    if (!GetMapProgress(_mapId) || !description)
        return 0;
    uint32_t stars = 0;
    // Goes by the description's list for the area, so a level made by CreateLevel, which is not in
    // that list, adds nothing.
    for (const MapDescriptionLevel* level : description->GetAreaLevels(_areaId))
        stars += GetStars(_mapId, level->GetNumber());
    return stars;
}

uint32_t WorldProgress::GetAreaLevelCount(int32_t _mapId, uint32_t _areaId) const
{
    const MapDescription* description = m_world.GetMap(_mapId);
    return GetMapProgress(_mapId) && description ? uint32_t(description->GetAreaLevels(_areaId).size()) : 0;
}

bool WorldProgress::IsAreaCompleted(int32_t _mapId, uint32_t _areaId) const
{
    const MapDescriptionArea* area = m_world.GetArea(_mapId, _areaId);
    if (!GetMapProgress(_mapId) || !area)
        return false;
    // One level without a record or not completed is enough to fail. An area without levels
    // passes, as there is nothing to fail on.
    for (const MapDescriptionLevel* level : area->GetLevels())
        if (!IsLevelCompleted(_mapId, level->GetNumber()))
            return false;
    return true;
}

uint32_t WorldProgress::GetHighestUnlockedLevelInArea(int32_t _mapId, uint32_t _areaId) const
{
    const MapDescription* description = m_world.GetMap(_mapId);
    const MapProgress* map = GetMapProgress(_mapId);
    if (!map || !description)
        return 0;
    uint32_t highest = 0;
    for (const MapDescriptionLevel* level : description->GetAreaLevels(_areaId)) {
        const LevelProgress* record = map->FindLevelProgress(level->GetNumber());
        // A level without a record is not taken as unlocked; 0 means that none was found.
        if (record && !record->isLocked)
            highest = std::max(highest, level->GetNumber());
    }
    return highest;
}

uint32_t WorldProgress::GetHighestReachedArea(int32_t _mapId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    uint32_t highest = 0;
    if (map)
        for (const auto& [id, area] : map->GetAreas())
            if (area->areaStatus == 1 || area->areaStatus == 2)
                highest = std::max(highest, id);
    return highest;
}

bool WorldProgress::IsAreaRequirementDone(int32_t _mapId, uint32_t _areaId) const
{
    const MapDescriptionArea* area = m_world.GetArea(_mapId, _areaId);
    if (!GetMapProgress(_mapId) || !area)
        return false;
    const MapDescriptionLevel* required = area->GetRequirement().GetRequiredLevel();
    // The required level may be on another map, so its own map id is used and not _mapId.
    return !required || IsLevelCompleted(required->GetMapId(), required->GetNumber());
}

// Returns 0 while the required level is not completed or the map or area is unknown, 1 when that
// is done but stars are short, and 2 when neither holds the area back.
int32_t WorldProgress::GetAreaUnlockState(int32_t _mapId, uint32_t _areaId) const
{
    if (!IsAreaRequirementDone(_mapId, _areaId))
        return 0;
    const MapDescriptionArea* area = m_world.GetArea(_mapId, _areaId);
    if (!area)
        return 0;
    // The stars of all maps together are compared: an area asking 30 with 25 collected gives 1. An
    // area whose status is already 2 skips the comparison, so raising its price later does not
    // close it again. Gold does not affect the result.
    if (area->HasCost() && GetAreaStatus(_mapId, _areaId) != 2
        && GetTotalStars() < area->GetRequirement().GetStars())
        return 1;
    return 2;
}

void WorldProgress::ClearAreaNotification(int32_t _mapId, uint32_t _areaId, bool _clear)
{
    if (MapProgress* map = GetMapProgress(_mapId)) {
        AreaProgress* area = map->GetAreaProgress(_areaId);
        // Without _clear the lowest bit survives and the others are dropped: flags 7 become 1 and
        // flags 6 become 0.
        area->notificationFlags = _clear ? 0 : area->notificationFlags & 1u;
    }
}

void WorldProgress::ClearLevelNotification(int32_t _mapId, uint32_t _level, bool _clear)
{
    if (MapProgress* map = GetMapProgress(_mapId)) {
        LevelProgress* level = map->GetLevelProgress(_level);
        level->notificationFlags = _clear ? 0 : level->notificationFlags & 1u;
    }
}

// Decides what follows a finished level and applies it. Returns 0 when nothing changes for the
// next level, 1 when it was unlocked, 2 when it was unlocked across the end of an area, 3 when a
// gate has just started to wait, and 4 when the next level's content is not installed. The caller
// must make sure that the level is completed; CheckGate does so.
int32_t WorldProgress::UpdateLevelRecord(const MapDescriptionLevel& _level)
{
    const int32_t mapId = _level.GetMapId();
    const uint32_t number = _level.GetNumber();
    MapProgress* map = GetMapProgress(mapId);
    const MapDescriptionArea* area = _level.GetArea();
    // Compares a number with a count, which relies on levels numbered from 1 without gaps: on a
    // map of 10 levels, level 10 stops here.
    if (!map || number >= m_world.GetNumLevels(mapId))
        return 0;
    // Compares addresses, so _level must be the world's own object and not a copy.
    const bool lastOfArea = area && area->GetLastLevel() == &_level;
    if (lastOfArea) {
        const MapStreamModel* stream = s_owner ? s_owner->GetStreamModel() : nullptr;
        const AreaTileInfo* tiles = stream ? stream->FindAreaTile(area->GetAreaId()) : nullptr;
        MapGate* gate = tiles ? tiles->gate.get() : nullptr;
        GateProgress& progress = map->GetAreaProgress(area->GetAreaId())->gate;
        // With no gate in the layout, or one already in state 2, the gate is recorded as passed
        // and the code goes on to unlock the next level.
        if (!gate || gate->state == 2) {
            progress.state = 2;
            progress.unlocked = true;
        } else {
            // A gate whose wait has already begun in both the layout and the record is left alone,
            // so calling this again does not report 3 twice.
            if (progress.unlocked || (gate->state != 0 && progress.state != 0))
                return 0;
            gate->state = 1;
            progress.state = 1;
            // The end of the wait is set once, so a record that already has one keeps it. At time
            // 1000 with a wait of 3600, it becomes 4600.
            if (progress.unlockTimestamp == 0)
                progress.unlockTimestamp = uint32_t(Engine::Time::Now()) + gate->waitSeconds;
            return 3;
        }
    }
    const MapDescriptionLevel* next = _level.GetNextLevel();
    if (!next)
        return 0;
    const int32_t released = LevelReleaseManager::GetInstance()->GetMaxLevel();
    // -1 means no release limit. The cast keeps the comparison signed; comparing the unsigned
    // number directly would turn a negative limit into a huge one.
    if (released != -1 && int64_t(next->GetNumber()) > released)
        return 0;
    // Tested before the lock, so the next level stays locked and OnAreaContentInstalled can decide
    // it again later.
    if (mapId == kMainMapId && int64_t(next->GetNumber()) > LastInstalledLevel())
        return 4;
    // A level that is already open gives 0, so the same unlock is not reported twice.
    if (!IsLevelLocked(mapId, next->GetNumber()))
        return 0;
    // The owner does the unlocking when there is one; the record is changed directly just without
    // it.
    if (s_owner)
        s_owner->UnlockLevel(mapId, next->GetNumber());
    else
        SetLevelLocked(mapId, next->GetNumber(), false);
    return lastOfArea ? 2 : 1;
}

void WorldProgress::OnAreaContentInstalled()
{
    // A reached level of 0, as for a map without progress, normally finds no level and ends the
    // method below.
    const MapDescriptionLevel* reached = m_world.GetLevel(kMainMapId, GetLevelReached(kMainMapId));
    const MapDescriptionLevel* next = reached ? reached->GetNextLevel() : nullptr;
    // Only a level still waiting for content is decided again: whatever else the read or a
    // won level decided stands.
    if (!next || !IsLevelLocked(kMainMapId, next->GetNumber()) || int64_t(next->GetNumber()) > LastInstalledLevel())
        return;
    // A result of 0 keeps the earlier gate result in place of overwriting it.
    if (const int32_t result = CheckGate(); result != 0)
        m_lastGateResult = result;
}

int32_t WorldProgress::CheckGate()
{
    const MapDescriptionLevel* reached = m_world.GetLevel(kMainMapId, GetLevelReached(kMainMapId));
    // The highest reached level counts once it is completed: reaching level 12 without winning it
    // gives 0.
    return reached && IsLevelCompleted(kMainMapId, reached->GetNumber()) ? UpdateLevelRecord(*reached) : 0;
}

void WorldProgress::Reset()
{
    m_position = LevelPosition();
    // Needs just the world description, so it can run before the records exist. If the main map
    // has no level 1 yet, the default position stays.
    SetHighestAvailable(kMainMapId, 1);
    m_maps.clear();
    for (const auto& [mapId, description] : m_world.GetMaps())
        m_maps[mapId] = std::make_unique<MapProgress>(mapId, description.get(), this);
    // Must come after the records are made, as SetCurrentLevel refuses a map or level without one.
    SetCurrentLevel(kMainMapId, 1);
}

void WorldProgress::WriteJson(Json::Value& _json) const
{
    // Just the map of the position is stored here; ReadJson takes the level from that map's own
    // current level.
    _json["currentMapId"] = SaveJson::Number(m_position.mapId);
    Json::Value& maps = _json["maps"] = Json::Value(Json::arrayValue);
    // append returns a reference to the new element, so each map writes straight into the array.
    for (const auto& [mapId, map] : m_maps)
        map->WriteJson(maps.append(Json::Value(Json::objectValue)));
}

void WorldProgress::ReadJson(const Json::Value& _json)
{
    // Saved maps without a record here are passed over, and records the save does not mention keep
    // their present state.
    for (const Json::Value& element : SaveJson::ReadArray(_json, "maps"))
        if (MapProgress* map = GetMapProgress(SaveJson::Read<int32_t>(element, "mapId", 0)))
            map->ReadJson(element);

    int32_t mapId = SaveJson::Read<int32_t>(_json, "currentMapId", 0);
    // A missing or zero map id falls back to the main map, and a current level of 0 becomes level
    // 1 below.
    mapId = mapId == 0 ? kMainMapId : mapId;
    const MapProgress* current = GetMapProgress(mapId);
    const int32_t level = current && current->GetCurrentLevelId() != 0 ? current->GetCurrentLevelId() : 1;
    SetHighestAvailable(mapId, level);
    // The owner gets the loaded gate progress before CheckGate runs, because UpdateLevelRecord
    // compares that progress with the state of the layout's gates.
    if (const MapProgress* main = GetMapProgress(kMainMapId); main && s_owner)
        s_owner->ApplyGateStates(*main);
    m_lastGateResult = CheckGate();

    // Done last, so whatever the save held, the first area ends with status 2, level 1 is unlocked
    // and neither shows a notification. Otherwise a save with level 1 locked would leave no way to
    // start.
    if (MapProgress* main = GetMapProgress(kMainMapId)) {
        AreaProgress* area = main->GetAreaProgress(1);
        area->SetStatus(2);
        area->notificationFlags = 0;
        LevelProgress* first = main->GetLevelProgress(1);
        first->SetLocked(false);
        first->notificationFlags = 0;
    }
}

void WorldProgress::MergeJson(const Json::Value& _other)
{
    for (const Json::Value& element : SaveJson::ReadArray(_other, "maps"))
        if (MapProgress* map = GetMapProgress(SaveJson::Read<int32_t>(element, "mapId", 0)))
            map->MergeJson(element);
    // The position follows the merged save just when this flag is set; the records above are
    // merged in either case.
    if (m_levelScreenFlag) {
        int32_t mapId = SaveJson::Read<int32_t>(_other, "currentMapId", 0);
        mapId = mapId == 0 ? kMainMapId : mapId;
        const MapProgress* map = GetMapProgress(mapId);
        // The further of the two levels wins: 14 here and 9 in the merged map give 14.
        // SetHighestAvailable then steps down if the map lacks that level.
        int32_t level = std::max(m_position.levelNumber, map ? map->GetCurrentLevelId() : 0);
        SetHighestAvailable(mapId, level == 0 ? 1 : level);
    }
    if (const MapProgress* main = GetMapProgress(kMainMapId); main && s_owner)
        s_owner->ApplyGateStates(*main);
    // Kept apart from m_lastGateResult, so a merge does not overwrite the outcome of the last load
    // or content install.
    m_mergeGateResult = CheckGate();
}

} // namespace Kelvane::Fizzgrove
