#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/Game.h"
#include "source/game/tests/BoardTesting.h"
#include "source/map/MapDescriptionLevelDetails.h"
#include "source/map/model/WorldDataModel.h"
#include "source/screens/GameScreen.h"

#include <cstdint>
#include <memory>
#include <string>

// A Game playing an authored level of the bundle with its real board manager,
// launcher, clocks, score, shot factory, physics layer and state machine, for
// the tests of the level's rules. The rig fits those components in as set-up
// would and starts the level in the playing state.
namespace Kelvane::Fizzgrove::Testing {

struct GameRulesRig {
    // Level number _number of "map_base"; _mode overrides the level mode the
    // objective gives (-1 keeps it).
    explicit GameRulesRig(int32_t _number, int32_t _mode = -1);
    ~GameRulesRig();

    Game& game() { return *m_game; }
    // The fields the rules read and the tests arrange.
    void SetLossReason(int32_t _reason) { m_game->m_lossReason = _reason; }
    void SetBoardIdle(bool _idle) { m_game->m_boardIdle = _idle; }
    void SetLevelEnding(bool _ending) { m_game->m_levelEnding = _ending; }
    void SetObjectiveReached(bool _reached) { m_game->m_objectiveReached = _reached; }
    bool IsLevelEnding() const { return m_game->m_levelEnding; }
    uint32_t ShotsLeftWord() const { return m_game->m_shotsLeftMasked; }
    size_t ShotActors() const;
    int32_t ShotsInFlight() const { return m_game->m_shotsInFlight; }
    void SetLevelMode(int32_t _mode) { m_game->m_levelMode = _mode; }
    // The built bundle's sound effects into the test's bundle folder.
    void CopyBundleEffects() const;

    BundleFolders bundle{KELVANE_BUNDLE};
    MapDescriptionLevelDetails details;
    MapDescriptionLevel level;
    Engine::SharedPtr<GameScreen> screen{new GameScreen()};

private:
    std::unique_ptr<Game> m_game;
};

} // namespace Kelvane::Fizzgrove::Testing
