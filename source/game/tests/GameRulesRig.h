#pragma once
#include "source/game/Game.h"
#include "source/game/tests/LevelTesting.h"
#include "source/map/MapDescriptionLevelDetails.h"

#include <cstddef>
#include <cstdint>

// Tests of the level's rules on an authored level set up by the real Game and
// brought into play, with access to the private state the rules read.
namespace Kelvane::Fizzgrove::Testing {

struct GameRulesRig : LevelTest {
protected:
    // Level _number of "map_base" ("level_0911" for 911), set up and run to
    // the playing state; _endless plays it as an endless level.
    Game& Play(int32_t _number, bool _endless = false);

    void SetLossReason(int32_t _reason) { m_game->m_lossReason = _reason; }
    void SetBoardIdle(bool _idle) { m_game->m_boardIdle = _idle; }
    void SetLevelEnding(bool _ending) { m_game->m_levelEnding = _ending; }
    void SetObjectiveReached(bool _reached) { m_game->m_objectiveReached = _reached; }
    void SetLevelMode(int32_t _mode) { m_game->m_levelMode = _mode; }
    bool IsLevelEnding() const { return m_game->m_levelEnding; }
    uint32_t ShotsLeftWord() const { return m_game->m_shotsLeftMasked; }
    int32_t ShotsInFlight() const { return m_game->m_shotsInFlight; }
    size_t ShotActors() const;

    MapDescriptionLevelDetails m_details;
};

} // namespace Kelvane::Fizzgrove::Testing
