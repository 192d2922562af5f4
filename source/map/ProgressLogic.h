#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/map/model/WorldDataModel.h"

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// The process-wide owner of the world: its static description and the local
// player profile, created and loaded on first use. Main thread only.
class ProgressLogic {
public:
    static ProgressLogic& GetInstance();

    // The profile, created over the world and loaded from its save file on the
    // first call; never null.
    TQNPlayer* GetPlayer();
    // A profile has been created (GetPlayer would not make one).
    bool HasPlayer() const { return bool(m_player); }
    // Drops the profile; the next GetPlayer creates and loads a new one. The
    // caller saves the old one first.
    void ResetPlayer();
    // Writes the profile's save file and asks for its cloud copy; nothing without a profile.
    void SavePlayer();
    // Drops the profile and rebuilds the world, before a profile switch.
    void ResetWorldModel();
    // A won map level: it becomes the current level, the bird's flag joins the
    // level's when asked, and the stars and best score are stored. 1 a new best
    // score, 2 more stars, 3 both, 0 neither.
    uint32_t LevelWon(const MapDescriptionLevel& _level, uint32_t _score, uint32_t _stars, bool _markBought,
                      int32_t _characterId, bool _applyCharacterFlag);
    // The level's stars and best score (for a level-blast level, the profile's best blast
    // score): 1 a new best score, 2 more stars, 3 both, 0 neither.
    uint32_t RecordStarsAndScore(const MapDescriptionLevel& _level, uint32_t _score, uint32_t _stars);
    WorldDataModel& GetWorldDataModel() { return m_world; }
    // A lost attempt at the level, made when missing: a quit raises its quit counts,
    // another loss its loss counts. Nothing for a map the profile does not hold.
    void RecordLevelAttempt(int32_t _mapId, uint32_t _level, bool _quit);

private:
    ProgressLogic() = default;
    // True when the score was stored as the level's best.
    bool UpdateBestScore(const MapDescriptionLevel& _level, uint32_t _score);

    WorldDataModel m_world;
    Engine::SharedPtr<TQNPlayer> m_player;
};

} // namespace Kelvane::Fizzgrove
