#include "source/game/tests/GameRulesRig.h"

#include "source/game/Cannon.h"
#include "source/game/GameSimulationLayer.h"
#include "source/game/GameStateMachine.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/Score.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/ShotFactory.h"
#include "source/game/hud/CannonView.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace Kelvane::Fizzgrove::Testing {

namespace {

constexpr int32_t kBoardColumns = 13;
constexpr int32_t kCellWidth = 58;
const Engine::Vec2 kLauncherPosition(320.0f, 905.0f);

std::string LevelName(int32_t _number)
{
    char name[16];
    std::snprintf(name, sizeof(name), "level_%04d", _number);
    return name;
}

int32_t ModeOf(int32_t _objective)
{
    switch (_objective) {
    case 1:
        return Game::kModeTimed;
    case 5:
        return Game::kModeRotating;
    default:
        return Game::kModeShotLimited;
    }
}

} // namespace

GameRulesRig::GameRulesRig(int32_t _number, int32_t _mode) : level(1, uint32_t(_number), nullptr)
{
    EXPECT_TRUE(details.LoadLevel(_number, "map_base", LevelName(_number)));
    const int16_t grid[2] = {int16_t(kBoardColumns), int16_t(details.puzzleHeight + 4)};
    m_game = std::make_unique<Game>(nullptr, grid, Engine::Vec2(640.0f, 1040.0f), &level, details, screen.Get());
    Game& g = *m_game;
    g.m_player = ProgressLogic::GetInstance().GetPlayer();
    g.BuildLayers();
    const int32_t objective = details.gameObjective;
    g.m_stats.SetStat(GameStats::kObjectiveType, objective);
    g.m_levelMode = _mode >= 0 ? _mode : ModeOf(objective);
    g.m_simulationLayer = new GameSimulationLayer(objective == PuzzleBoardManager::kRotatingObjective, g.m_backNode);
    g.m_boardManager = new PuzzleBoardManager(g.m_simulationLayer, &g, &g, nullptr, {int16_t(kBoardColumns), grid[1]},
                                              kCellWidth, g.m_boardOrigin, objective, 0, g.m_rotationCentreCell,
                                              g.m_backMiddleNode, g.m_middleNode, g.m_frontNode);
    g.m_boardGeometry = &g.m_boardManager->GetGeometry();
    g.m_cannon = new Cannon(&g, kLauncherPosition);
    g.m_cannonView = new CannonView();
    g.m_levelTimer = new GameTimer(GameTimer::kCountDown);
    g.m_playTimer = new GameTimer(GameTimer::kCountUp);
    g.m_score = new Score();
    g.m_shotFactory = new ShotFactory(&g, g.m_simulationLayer, g.m_frontNode);
    g.m_actors = new ActorsManager();
    g.m_states = new GameStateTable(&g);
    g.m_stateMachine = new GameStateMachine(&g);
    g.StartLevel();
    g.m_boardManager->OnBoardChanged(false);
    g.m_boardManager->FillQueue(false);
    // Armed as set-up leaves it: held until the first shot.
    g.m_levelTimer->Pause();
    g.m_boardIdle = true;
    g.ChangeState(Game::kStatePlaying);
}

GameRulesRig::~GameRulesRig()
{
    m_game.reset();
    ProgressLogic::GetInstance().ResetPlayer();
}

void GameRulesRig::CopyBundleEffects() const
{
    const std::filesystem::path effects = "audio/sfx";
    std::filesystem::create_directories(bundle.Bundle() / effects);
    std::filesystem::copy(std::filesystem::path(KELVANE_BUNDLE) / effects, bundle.Bundle() / effects,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
}

size_t GameRulesRig::ShotActors() const
{
    size_t shots = 0;
    for (IActor* actor : m_game->m_actors->GetEntities())
        if (dynamic_cast<ActorShot*>(actor) != nullptr)
            ++shots;
    return shots;
}

} // namespace Kelvane::Fizzgrove::Testing
