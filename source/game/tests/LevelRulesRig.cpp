/*
 * Puts a Game together from real components and runs it one frame at a time. The constructor fills
 * the Game's members directly, and Load puts bubbles on its board. Fire feeds the frame a moving
 * shot, QueueHit a ready contact. Step moves physics and actors, copies the queued contacts into
 * handed and leaves the rules to ResolveFrame, which a test can also call alone.
 */
#include "source/game/tests/LevelRulesRig.h"

#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/HexGridMath.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/Score.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/actors/ShotFactory.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/LevelHud.h"

namespace Kelvane::Fizzgrove::Testing {

using Engine::Vec2;

// Members are filled in order of need: the simulation layer before the walls and board manager
// that take it, then the board manager before the geometry pointer and the spawner that use it.
LevelRulesRig::LevelRulesRig(int32_t _objective) : own(std::make_unique<OwnLevel>())
{
    UseLocalEvents(own->app);
    own->game =
        std::make_unique<Game>(nullptr, kGrid, Vec2(640.0f, 1040.0f), nullptr, own->details, own->screen.Get());
    // A plain pointer into own, so both constructors serve the same accessors; own keeps the Game
    // alive.
    game = own->game.get();
    Game& g = *game;
    g.m_stats.SetStat(GameStats::kObjectiveType, _objective);
    g.m_simulationLayer = new GameSimulationLayer(_objective == PuzzleBoardManager::kRotatingObjective, own->scene.Get());
    g.m_ceiling = new PlayAreaWalls(g.m_simulationLayer->GetPhysicsWorld(), Vec2(640.0f, 1040.0f), 50.0f);
    g.m_boardManager = new PuzzleBoardManager(g.m_simulationLayer, &g, &g, nullptr, {13, 22}, 58, g.m_boardOrigin,
                                              _objective, 0, g.m_rotationCentreCell, own->scene.Get(), nullptr, nullptr);
    g.m_boardGeometry = &g.m_boardManager->GetGeometry();
    g.m_hexGridMath = new HexGridMath(g.m_boardGeometry);
    g.m_score = new Score();
    g.m_cannon = new Cannon(&g, Vec2(320.0f, 900.0f));
    g.m_angerMeter = new AngerMeter(own->scene.Get(), 0, Vec2(35.0f, 700.0f), 0, 0);
    g.m_hud = new LevelHud(own->scene.Get(), own->scene.Get(), g.m_score, &g, _objective, 0,
                           LevelHud::PackStart(0, false, true));
    g.m_actors = new ActorsManager();
    g.m_fallingBubbles = new FallingBubbleActorsManager();
    g.m_fallingBubbleSpawner =
        new FallingBubbleSpawner(g.m_boardManager, &g, g.m_simulationLayer, own->scene.Get(), own->scene.Get());
    g.m_shotFactory = new ShotFactory(&g, g.m_simulationLayer, own->scene.Get());
}

void LevelRulesRig::Load(const std::vector<std::pair<Cell, BubbleType>>& _cells)
{
    for (const auto& [cell, type] : _cells)
        Board().GetModel().AddLevelBubble(0, cell, type);
    Board().GetModel().SetForecasting(false);
    // Reported once, after the last cell, so the board reacts to the whole layout; an empty list
    // still gets here.
    Board().OnBoardChanged(false);
}

ActorShot* LevelRulesRig::Fire(const BubbleBase::BubbleType& _type, const Vec2& _from, const Vec2& _direction)
{
    ActorShot* shot = game->m_shotFactory->CreateShot(_type, _from, _direction, true, false,
                                                      game->m_simulationLayer->GetPhysicsWorld(), 1.0f);
    game->m_actors->Add(shot);
    // Counted by hand, so a test waiting for the count to fall to zero has something to wait for.
    ++game->m_shotsInFlight;
    return shot;
}

void LevelRulesRig::Step()
{
    game->m_simulationLayer->Update(16);
    game->m_actors->Update(16.0f);
    game->m_fallingBubbles->Update(16.0f);
    // Copied before ResolveFrame works through the queue. The rig does not empty handed between
    // steps, so it gathers the hits of a whole run.
    for (uint32_t i = 0; i < game->m_packHitEvents.GetCount(); ++i)
        handed.push_back(game->m_packHitEvents[i]);
    ResolveFrame();
}

void LevelRulesRig::ResolveFrame()
{
    PuzzleBoardManager& board = Board();
    board.ProcessPendingPops();
    game->ProcessPackHitEvents();
    board.ScrollStep();
    board.Update(16);
    board.DropPendingFloaters();
}

void LevelRulesRig::QueueHit(const PackHitEvent& _hit)
{
    game->m_packHitEvents.Add(_hit);
    ++game->m_shotsInFlight;
}

size_t LevelRulesRig::ShotActors() const
{
    // The cast also counts classes derived from ActorShot and passes over other actors.
    size_t shots = 0;
    for (IActor* actor : game->m_actors->GetEntities())
        if (dynamic_cast<ActorShot*>(actor) != nullptr)
            ++shots;
    return shots;
}

void LevelRulesRig::ClearFallingBubbles()
{
    game->m_fallingBubbles->Clear();
}

} // namespace Kelvane::Fizzgrove::Testing
