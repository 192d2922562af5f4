#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "source/map/TutorialLogic.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include <array>

namespace Kelvane::Fizzgrove {

class GateProgress;
class LevelProgress;
class TQNPlayer;

// What changed in the player's world, for the map to show it. Each channel passes
// (map id, number); connecting during an emission takes effect when it ends.
class IWorldProgressEvents {
public:
    using Channel = Crosslane_Legacy::Signal2<int32_t, uint32_t>;

    virtual ~IWorldProgressEvents() = default;
    // Nothing fires it.
    virtual Channel& GetReservedChannel() = 0;
    // (map, level): the player's current level was set.
    virtual Channel& GetCurrentLevelChangedChannel() = 0;
    // (map, area): the area's required level is done; it waits for its gate or payment.
    virtual Channel& GetAreaReachedChannel() = 0;
    // (map, level): the level became unlocked.
    virtual Channel& GetLevelUnlockedChannel() = 0;
};

// The process-wide owner of the world: the map's stream model read from
// "mapStreaming.json", the static description built from it and the local player
// profile, created and loaded on first use; it turns each level's outcome into the
// player's progress and tells the map through its channels. Main thread only.
class ProgressLogic : public IWorldProgressEvents, private IWorldProgressOwner {
public:
    static constexpr size_t kScreenFlagCount = 6;

    static ProgressLogic& GetInstance();

    // The profile, created over the world and loaded from its save file on the
    // first call; never null.
    TQNPlayer* GetPlayer();
    // A profile has been created (GetPlayer would not make one).
    bool HasPlayer() const { return bool(m_player); }
    // Drops the profile; the next GetPlayer creates and loads a new one. The
    // caller saves the old one first.
    void ResetPlayer();
    // Writes the profile's save file (logging what it holds) and asks for its cloud copy;
    // nothing without a profile.
    void SavePlayer();
    // Saves the profile when its wallet changed since it was loaded or saved, so no spend
    // or gain waits for a later save; asked once a frame.
    void SaveWalletChange();
    // Drops the profile and rebuilds the world from the stream model, before a profile switch.
    void ResetWorldModel();
    // Every gate of the map forgets the player its requests were made for.
    void ClearGateRequests() { m_streamModel.ResetGates(); }
    // The remote map settings applied to the world once the profile is loaded, then
    // the areas checked.
    void ApplyRemoteMapSettingsAtStart();
    // The same after the remote settings or the downloaded level files changed.
    void ReapplyRemoteMapSettings();
    bool AreRemoteMapSettingsApplied() const { return m_remoteMapSettingsApplied; }
    // Marks reached every closed area of map 1 whose required level is done and
    // that has a cost (or still lacks stars), announcing each every time.
    void CheckAreaUnlocks();
    // The level becomes the current one; currentLevelChanged announces the level of
    // the resulting position.
    bool SetCurrentLocation(int32_t _mapId, int32_t _level);
    void UnlockLevel(int32_t _mapId, uint32_t _level) override;
    void MarkAreaReached(int32_t _mapId, uint32_t _areaId);
    // True for a map without progress.
    bool IsLevelUnlocked(int32_t _mapId, uint32_t _level);
    // A won map level: it becomes the current level, the bird's flag joins the
    // level's when asked, the stars and best score are stored (a new best score goes
    // to the leaderboard), the level is marked bought when asked, and the first level
    // across an area border unlocks when that area is open. 1 a new best score, 2
    // more stars, 3 both, 0 neither.
    uint32_t LevelWon(const MapDescriptionLevel& _level, uint32_t _score, uint32_t _stars, bool _markBought,
                      int32_t _characterId, bool _applyCharacterFlag);
    // The level's stars and best score (for a level-blast level, the profile's best blast
    // score): 1 a new best score, 2 more stars, 3 both, 0 neither.
    uint32_t RecordStarsAndScore(const MapDescriptionLevel& _level, uint32_t _score, uint32_t _stars);
    // True when the score was stored as the level's best, and then submitted.
    bool UpdateBestScore(const MapDescriptionLevel& _level, uint32_t _score);
    // A lost or quit attempt: the consecutive losses of a level not yet completed
    // rise, then its quit or loss counts. Null for a map the profile does not hold.
    LevelProgress* LevelLost(int32_t _mapId, uint32_t _level, bool _quit);
    // After a gate was paid or waited out: the level after the position's unlocks.
    void UnlockNextLevel(const LevelPosition& _position);

    // The profile's progress of the main map's gate of that name; null without a profile,
    // its map progress or such a gate.
    GateProgress* FindGateProgress(const Engine::String& _gateName);

    WorldDataModel& GetWorldDataModel() { return m_world; }
    MapStreamModel& GetStreamModel() { return m_streamModel; }
    std::array<uint8_t, kScreenFlagCount>& GetScreenFlags() { return m_screenFlags; }
    TutorialLogic& GetTutorialLogic() { return m_tutorialLogic; }

    Channel& GetReservedChannel() override { return m_reservedChannel; }
    Channel& GetCurrentLevelChangedChannel() override { return m_currentLevelChanged; }
    Channel& GetAreaReachedChannel() override { return m_areaReached; }
    Channel& GetLevelUnlockedChannel() override { return m_levelUnlocked; }

private:
    ProgressLogic();
    // Builds the world from the stream model.
    void BuildWorld();
    // The remote map settings on the world, and a gate before every area with a cost.
    void ApplyRemoteMapSettings();
    const MapStreamModel* GetStreamModel() const override { return &m_streamModel; }
    uint32_t GetLevelBlastBestScore() const override;
    void ApplyGateStates(const MapProgress& _progress) override { m_streamModel.ApplyGateStates(_progress); }

    MapStreamModel m_streamModel;
    WorldDataModel m_world;
    std::array<uint8_t, kScreenFlagCount> m_screenFlags{};
    bool m_remoteMapSettingsApplied = false;
    TutorialLogic m_tutorialLogic{m_screenFlags};
    Channel m_levelUnlocked;
    Channel m_currentLevelChanged;
    Channel m_reservedChannel;
    Channel m_areaReached;
    // Last, so the profile goes before the world it was built over.
    Engine::SharedPtr<TQNPlayer> m_player;
};

} // namespace Kelvane::Fizzgrove
