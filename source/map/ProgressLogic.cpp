/*
 * Holds the stream model, the world built from it and the player, and carries level results,
 * unlocks and remote map settings between them. The player is created on the first GetPlayer call
 * with the current world, so a rebuild of the world drops the player first. Remote settings are
 * laid over the built world and over the gates in the stream model. SetCurrentLocation,
 * UnlockLevel and MarkAreaReached write the progress before they emit their signals. The event
 * code reaches the player through pointers that are set during static initialization.
 */
#include "source/map/ProgressLogic.h"

#include "engine/Core/Log.h"

#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/state/RemoteSettingAt.h"

#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kMapStreamFile = "mapStreaming.json";
constexpr int32_t kOpen = 2;
// A gate has three slots for the friends who help open it.
constexpr uint32_t kGateFriendSlots = 3;

// The level's special-bird bit of a character id; ids outside 2 to 17 have none.
constexpr uint32_t kCharacterFlags[] = {0,   0,    2048, 16,  1024, 512,  0,    2,    0,
                                        8,   32,   64,   128, 256,  0,    4096, 8192, 16384};

// Id 7 gives 2, while -1 and 18 fall outside the table and give 0. Inside it, ids 6, 8 and 14 give
// 0 as well.
uint32_t CharacterFlag(int32_t _characterId)
{
    return _characterId >= 0 && size_t(_characterId) < std::size(kCharacterFlags) ? kCharacterFlags[_characterId] : 0;
}

// The events below reach the profile through this.
class EventProfile : public IEventProfileCB {
public:
    uint32_t GetMainMapLevelReached() const override
    {
        return Player().GetWorldProgress().GetLevelReached(kMainMapId);
    }
    uint32_t GetMainMapLevelCount() const override
    {
        const MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId);
        return map != nullptr ? map->GetNumLevels() : 0;
    }
    void AddPendingEventReward(int32_t _type, const Engine::String& _rewardName, int32_t _amount,
                               int32_t _extra) override
    {
        Player().AddPendingEventReward(_type, _rewardName, _amount, _extra);
    }
    void AddTokens(const Engine::String& _source, int32_t _amount) override
    {
        Player().AddTokens(_source, _amount, true);
    }
    void AddLives(int32_t _count) override { Player().GetLivesInventory().AddLives(_count); }
    void AddUnlimitedLivesTime(const Engine::String& _action, uint32_t _seconds) override
    {
        Player().GetLivesInventory().AddUnlimitedLivesTime(_action, _seconds);
    }
    void AddGuestBirdTickets(int32_t _count, const Engine::String& _source) override
    {
        Player().AddGuestBirdTickets(_count, _source);
    }
    int32_t GetGuestBirdTickets() const override { return Player().GetGuestBirdTickets(); }
    int32_t GetGameTickets() const override { return Player().GetGameTickets(); }
    void AddInfiniteLevelTickets(int32_t _amount, const Engine::String& _source) override
    {
        Player().AddInfiniteLevelTickets(_amount, _source);
    }
    void AddPowerup(const Engine::String& _source, int32_t _powerUpId, uint32_t _amount) override
    {
        Player().GetPowerups().AddPowerup(_source, _powerUpId, _amount, true);
    }
    void SavePlayer() override { ProgressLogic::GetInstance().SavePlayer(); }
    bool HasPendingEventRewards() const override { return Player().HasPendingEventRewards(); }
    void CheckChallengeTowerReset(bool _force) override { Player().CheckChallengeTowerReset(_force); }
    WorldDataModel& GetWorldDataModel() override { return ProgressLogic::GetInstance().GetWorldDataModel(); }
    // Writes the level's progress directly and not through ProgressLogic::UnlockLevel, so that
    // method's signal is not sent. Without a player, or without progress for the map, nothing
    // happens.
    void UnlockEventLevel(int32_t _mapId, uint32_t _level) override
    {
        if (!ProgressLogic::GetInstance().HasPlayer())
            return;
        if (MapProgress* map = Player().GetWorldProgress().GetMapProgress(_mapId))
            map->GetLevelProgress(_level)->SetLocked(false);
    }
    bool IsChallengeTowerHardMode() const override
    {
        return ProgressLogic::GetInstance().HasPlayer()
               && Player().GetEventSaveDataService().IsChallengeTowerHardMode();
    }
    bool IsLevelLocked(int32_t _mapId, uint32_t _level) const override
    {
        if (!ProgressLogic::GetInstance().HasPlayer())
            return true;
        // A map without progress has all its levels locked, as after a reset.
        MapProgress* map = Player().GetWorldProgress().GetMapProgress(_mapId);
        return map == nullptr || map->GetLevelProgress(_level)->isLocked;
    }

private:
    // GetPlayer creates and loads the player when there is none. The overrides that ask HasPlayer
    // first answer without causing that load.
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
};

EventProfile s_eventProfile;

// Answers 0 without a player, so that asking does not load one.
uint32_t MainMapLevelReached()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? progress.GetPlayer()->GetWorldProgress().GetLevelReached(kMainMapId) : 0;
}

// Set as the program starts, so the events find the profile whenever they run.
[[maybe_unused]] const bool s_eventProfileSet = (IEventProfileCB::s_profile = &s_eventProfile, true);
// The comma expression does the assignment and then yields true, which lets a constant's
// initializer set the pointer.
[[maybe_unused]] const bool s_levelReachedSet = (DailyChallengesSettings::s_levelReached = &MainMapLevelReached, true);

} // namespace

ProgressLogic& ProgressLogic::GetInstance()
{
    static ProgressLogic instance;
    return instance;
}

ProgressLogic::ProgressLogic()
{
    // The stream model has to be loaded before BuildWorld, which reads it.
    m_streamModel.Load(kMapStreamFile);
    BuildWorld();
    WorldProgress::s_owner = this;
}

void ProgressLogic::BuildWorld()
{
    // Starting from an empty model drops what an earlier build and the remote settings put into
    // it.
    m_world = WorldDataModel();
    m_world.BuildFromStreamModel(m_streamModel);
}

// Gives the player, made and loaded on first use. m_player is set before Load runs, so a GetPlayer
// call made during loading gets this player and does not start a second one. The game services
// receive it only after it has loaded.
TQNPlayer* ProgressLogic::GetPlayer()
{
    if (!m_player) {
        m_player = new TQNPlayer(m_world);
        m_player->Load();
        GameServicesManager::GetInstance().SetPlayer(m_player.Get());
    }
    return m_player.Get();
}

void ProgressLogic::ResetPlayer()
{
    // The services get null before the player is released, so they are not left with a pointer to
    // it. Nothing is saved here; a caller that wants to keep changes calls SavePlayer first.
    GameServicesManager::GetInstance().SetPlayer(nullptr);
    m_player = Engine::SharedPtr<TQNPlayer>();
}

void ProgressLogic::SavePlayer()
{
    // Without a player there is nothing to save, and none is loaded for it.
    if (!m_player)
        return;
    // Transactions a stored cloud copy holds are not kept for the next one.
    m_player->RemoveProcessedTransactions();
    // The save comes after the removal, so the stored copy no longer has the processed
    // transactions, and before the cloud sync is asked for.
    m_player->Save();
    m_player->RequestCloudSync();
}

// Saves only when a loaded player has a wallet save due, so it can be called after any change. The
// due state is asked again after the save: if it still holds, the save did not get through and is
// only logged here.
void ProgressLogic::SaveWalletChange()
{
    if (!m_player || m_player->GetLoadState() == TQNPlayer::kNotLoaded || !m_player->IsWalletSaveDue())
        return;
    SavePlayer();
    if (m_player->IsWalletSaveDue())
        Engine::LogError("the player's wallet could not be saved; it is tried again at its next change");
}

// Counts a lost or quit attempt and returns the level's progress, or null when the map has none. A
// quit raises the consecutive losses as well, but only while the level has not been completed. The
// player is not saved here.
LevelProgress* ProgressLogic::LevelLost(int32_t _mapId, uint32_t _level, bool _quit)
{
    MapProgress* map = GetPlayer()->GetWorldProgress().GetMapProgress(_mapId);
    if (map == nullptr)
        return nullptr;
    LevelProgress* level = map->GetLevelProgress(_level);
    if (!level->IsCompleted())
        level->IncrementConsecutiveLosses();
    if (_quit) {
        level->numQuits = SaveJson::AddSaturating(level->numQuits, 1);
        level->quitsThisRun = SaveJson::AddSaturating(level->quitsThisRun, 1);
    } else {
        level->numLosses = SaveJson::AddSaturating(level->numLosses, 1);
        level->lossesThisRun = SaveJson::AddSaturating(level->lossesThisRun, 1);
    }
    return level;
}

// The player was made with the world that is about to be replaced, so it goes first; the next
// GetPlayer makes a new one. The rebuild starts from the stream data alone, so remote settings
// that were already applied have to be laid on again.
void ProgressLogic::ResetWorldModel()
{
    ResetPlayer();
    BuildWorld();
    if (m_remoteMapSettingsApplied)
        ApplyRemoteMapSettings();
}

void ProgressLogic::ApplyRemoteMapSettings()
{
    m_world.ApplyRemoteMapSettings(RemoteSettingAt({}));
    // The gate of an area closes the way into the next area when that one has a cost.
    for (const auto& [id, area] : m_streamModel.GetAreas()) {
        // The gate stands in one area but takes its price from the following one: the gate of area
        // 4 costs what area 5 requires. The last area has no next one and is left alone.
        const MapDescriptionArea* next = m_world.GetArea(kMainMapId, id + 1);
        // A missing gate is created only when the next area has a cost. BuildWorld does not reset
        // the stream model, so a later run finds the gate there and just rewrites its values.
        if (next && next->HasCost() && !area->gate) {
            area->gate = std::make_shared<MapGate>();
            area->gate->name = area->name;
        }
        if (next && area->gate) {
            area->gate->areaId = id;
            area->gate->goldPrice = next->GetRequirement().GetGold();
            area->gate->friendsRequired = kGateFriendSlots;
            // The gate's waiting time sits beside the next area's price: "wait", in seconds.
            const std::string nextId = std::to_string(id + 1);
            const Json::Value& wait = RemoteSettingAt({"maps", "map_base", "area", nextId.c_str(), "wait"});
            // A setting that is not an unsigned integer, such as a text or a negative number,
            // gives 0.
            area->gate->waitSeconds = wait.isUInt() ? wait.asUInt() : 0;
        }
    }
}

void ProgressLogic::ApplyRemoteMapSettingsAtStart()
{
    // From now on ResetWorldModel lays the remote settings over each world it rebuilds.
    m_remoteMapSettingsApplied = true;
    ApplyRemoteMapSettings();
    CheckAreaUnlocks();
}

void ProgressLogic::ReapplyRemoteMapSettings()
{
    ApplyRemoteMapSettings();
    CheckAreaUnlocks();
}

// Marks the main map's areas that can now be reached. State 1 is enough by itself, while state 2
// counts only for an area with a cost. Only open areas are skipped, so whether one already marked
// with status 1 is marked and signalled again depends on GetAreaUnlockState.
void ProgressLogic::CheckAreaUnlocks()
{
    WorldProgress& progress = GetPlayer()->GetWorldProgress();
    const MapDescription* map = m_world.GetMap(kMainMapId);
    const uint32_t count = map ? map->GetNumAreas() : 0;
    // Area ids start at 1, so the count itself is the last id; without the map the count is 0 and
    // the loop does not run.
    for (uint32_t id = 1; id <= count; ++id) {
        if (progress.GetAreaStatus(kMainMapId, id) == kOpen)
            continue;
        const int32_t state = progress.GetAreaUnlockState(kMainMapId, id);
        const MapDescriptionArea* area = map->GetArea(id);
        if (state == 1 || (state == 2 && area && area->HasCost()))
            MarkAreaReached(kMainMapId, id);
    }
}

bool ProgressLogic::SetCurrentLocation(int32_t _mapId, int32_t _level)
{
    WorldProgress& progress = GetPlayer()->GetWorldProgress();
    progress.SetCurrentLevel(_mapId, _level);
    // The level number is read back from the progress, so listeners get the stored position and
    // not the raw argument.
    m_currentLevelChanged.Emit(_mapId, uint32_t(progress.GetPosition().levelNumber));
    return true;
}

void ProgressLogic::UnlockLevel(int32_t _mapId, uint32_t _level)
{
    // Written before the signal, so a listener that asks for the lock state sees the change.
    GetPlayer()->GetWorldProgress().SetLevelLocked(_mapId, _level, false);
    m_levelUnlocked.Emit(_mapId, _level);
}

// Writes status 1, which is reached but not yet open, without looking at the present status.
// Callers have to leave open areas out, as CheckAreaUnlocks does.
void ProgressLogic::MarkAreaReached(int32_t _mapId, uint32_t _areaId)
{
    GetPlayer()->GetWorldProgress().SetAreaStatus(_mapId, _areaId, 1);
    m_areaReached.Emit(_mapId, _areaId);
}

bool ProgressLogic::IsLevelUnlocked(int32_t _mapId, uint32_t _level)
{
    return !GetPlayer()->GetWorldProgress().IsLevelLocked(_mapId, _level);
}

// Finds a gate's saved progress by the gate's name; the first area with that name decides, even if
// it has no progress and the result is null. The pointer leads into the player's progress, so it
// must not be kept past ResetPlayer.
GateProgress* ProgressLogic::FindGateProgress(const Engine::String& _gateName)
{
    MapProgress* map = HasPlayer() ? GetPlayer()->GetWorldProgress().GetMapProgress(kMainMapId) : nullptr;
    if (map == nullptr)
        return nullptr;
    for (const auto& [id, area] : m_streamModel.GetAreas()) {
        if (!area->gate || area->gate->name != _gateName)
            continue;
        AreaProgress* progress = map->GetAreaProgress(area->gate->areaId);
        return progress != nullptr ? &progress->gate : nullptr;
    }
    return nullptr;
}

// Does nothing for an unknown level, a last level or a next level that is already unlocked, so the
// unlock signal is not repeated. Area borders are not checked here; LevelWon handles those.
void ProgressLogic::UnlockNextLevel(const LevelPosition& _position)
{
    const MapDescriptionLevel* level = m_world.GetLevel(_position.mapId, uint32_t(_position.levelNumber));
    const MapDescriptionLevel* next = level ? level->GetNextLevel() : nullptr;
    if (next && !IsLevelUnlocked(_position.mapId, next->GetNumber()))
        UnlockLevel(_position.mapId, next->GetNumber());
}

uint32_t ProgressLogic::GetLevelBlastBestScore() const
{
    // Reads m_player directly, so this const method never loads a player and gives 0 without one.
    return m_player ? m_player->GetEventSaveDataService().GetLevelBlastBestScore() : 0;
}

// Records a win and opens what follows from it. The result is that of RecordStarsAndScore: 1 for a
// best score, 2 for more stars, 3 for both.
uint32_t ProgressLogic::LevelWon(const MapDescriptionLevel& _level, uint32_t _score, uint32_t _stars, bool _markBought,
                                 int32_t _characterId, bool _applyCharacterFlag)
{
    WorldProgress& progress = GetPlayer()->GetWorldProgress();
    const int32_t mapId = _level.GetMapId();
    const uint32_t number = _level.GetNumber();
    // Has to come first: the area test further down compares the next level's area with that of
    // the current position.
    progress.SetCurrentLevel(mapId, int32_t(number));
    if (_applyCharacterFlag)
        progress.AddSpecialBirdFlags(mapId, number, CharacterFlag(_characterId));
    const uint32_t result = RecordStarsAndScore(_level, _score, _stars);
    if (_markBought)
        progress.SetBought(mapId, number, true);

    // Across an area border the next level opens here; inside an area the summary screens unlock it.
    const MapDescriptionLevel* next = _level.GetNextLevel();
    if (next && next->GetAreaId() != uint32_t(progress.GetPosition().areaId)) {
        if (progress.GetAreaStatus(mapId, next->GetAreaId()) != kOpen) {
            // Only the main map has gates in the stream model; on another map the gate stays null
            // and the area's status alone decides.
            const LevelTileInfo* marker = mapId == kMainMapId ? m_streamModel.FindLevelTile(number) : nullptr;
            MapGate* gate = marker && marker->area ? marker->area->gate.get() : nullptr;
            MapProgress* map = progress.GetMapProgress(mapId);
            if (gate && gate->enabled != 0 && map) {
                const GateProgress& gateProgress = map->GetAreaProgress(_level.GetAreaId())->gate;
                // The map's gate takes over the saved state. If the player had already unlocked
                // the gate, the next area opens with this win; otherwise it stays shut and the
                // next level stays locked.
                gate->state = gateProgress.state;
                if (gateProgress.unlocked)
                    progress.SetAreaStatus(mapId, next->GetAreaId(), kOpen);
            }
        }
        // The status is read again because the block above may just have opened the area.
        if (progress.GetAreaStatus(mapId, next->GetAreaId()) == kOpen && !IsLevelUnlocked(mapId, next->GetNumber()))
            UnlockLevel(mapId, next->GetNumber());
    }
    // Runs after the stars and unlocks are stored, so the check works on the new progress.
    CheckAreaUnlocks();
    return result;
}

uint32_t ProgressLogic::RecordStarsAndScore(const MapDescriptionLevel& _level, uint32_t _score, uint32_t _stars)
{
    // Both updates run before the result is put together, so a win without more stars still gets
    // its score recorded.
    const bool moreStars = GetPlayer()->GetWorldProgress().SetStars(_level.GetMapId(), _level.GetNumber(), _stars);
    const bool bestScore = UpdateBestScore(_level, _score);
    return (bestScore ? 1u : 0u) + (moreStars ? 2u : 0u);
}

// Returns whether the score counts as a new best. An ordinary level keeps its own score and
// submits it only when SetScore accepts it; a map without progress skips the submission but still
// returns true.
bool ProgressLogic::UpdateBestScore(const MapDescriptionLevel& _level, uint32_t _score)
{
    WorldProgress& progress = GetPlayer()->GetWorldProgress();
    if (!_level.IsLevelBlastLevel()) {
        if (!progress.SetScore(_level.GetMapId(), _level.GetNumber(), _score))
            return false;
        if (MapProgress* map = progress.GetMapProgress(_level.GetMapId()))
            map->SubmitLevelScore(_level.GetNumber(), nullptr);
        return true;
    }
    // Level blast: one best score for the event, kept with its record. An equal score counts as a new best.
    EventSaveDataService& saves = GetPlayer()->GetEventSaveDataService();
    // With a best of 500, a score of 499 is refused and 500 is stored and submitted again. A best
    // of 0 accepts any score, even 0.
    if (saves.GetLevelBlastBestScore() > _score)
        return false;
    saves.SetLevelBlastScore(_score);
    progress.SubmitLevelBlastScore(_level, _score);
    return true;
}

} // namespace Kelvane::Fizzgrove
