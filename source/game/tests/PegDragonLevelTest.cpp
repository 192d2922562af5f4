/*
 * Drives matches, misses and a win through a running game and checks how many dragons are in play,
 * what a bounce scores and when the dragons leave. The fixture starts the level before each test,
 * which leaves two of its three dragons active. Time moves in frames of 16 ms, and waits for a
 * condition have a frame limit, so a state that is not reached ends in a failed assertion and not
 * in an endless loop.
 */
#include "source/audio/AudioManager.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameWonState.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/Score.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/pegdragons/ActorPegDragon.h"
#include "source/game/actors/pegdragons/PegDragonBehaviour.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/base/ScoreAnimation.h"
#include "source/game/tests/PlayedLevelTest.h"

#include <gtest/gtest.h>

#include <algorithm>

// Peg dragons in an authored level played by the real Game.
namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;
using Engine::Vec2;

constexpr int32_t kLevel = 901;

class PegDragonLevelTest : public PlayedLevelTest {
protected:
    void SetUp() override
    {
        PlayedLevelTest::SetUp();
        Play(kLevel);
    }
    PegDragonsManager& Dragons() { return *m_game->GetPegDragonsManager(); }
    uint32_t Points() { return m_game->GetScore()->GetScore(); }
};

TEST_F(PegDragonLevelTest, MatchesBringDragonsInAndBouncesScoreWithPopups)
{
    Game& game = *m_game;
    ASSERT_EQ(Dragons().GetDragons().size(), 3u);
    EXPECT_EQ(Dragons().GetActiveCount(), 2u) << "one from each side at the start";
    EXPECT_EQ(Dragons().GetWayPoints()[2]->position, Vec2(480, 630));

    game.OnMatch(Vec2(320.0f, 300.0f), BubbleBase::BubbleType{1, 2, 0}, 3, 0, 0);
    EXPECT_EQ(Dragons().GetActiveCount(), 3u);
    // A miss takes one dragon out again, and the match after it brings the count back to three for
    // the bounce below.
    game.OnShotWithoutMatch(false);
    EXPECT_EQ(Dragons().GetActiveCount(), 2u);
    game.OnMatch(Vec2(320.0f, 300.0f), BubbleBase::BubbleType{1, 2, 0}, 3, 0, 0);

    // Once they have arrived, a bubble let go just above a dragon lands on its head.
    Run(16, 120);
    ActorPegDragon* dragon = Dragons().GetDragons()[0];
    ASSERT_TRUE(dragon->IsActive());
    const PhysicsWorld* world = game.GetPhysicsWorld();
    const Vec2 head = world->WorldToScreen(dragon->GetSimulation()->GetBody()->GetPosition());
    ActorFallingBubble* bubble = nullptr;
    // Screen y grows downwards, so subtracting 45 puts the bubble above the head. It starts at
    // rest and falls.
    game.SpawnFallingBubble(head - Vec2(0.0f, 45.0f), Vec2(0.0f, 0.0f), BubbleBase::BubbleType{1, 3, 0}, 0, &bubble, 0.0f);
    ASSERT_NE(bubble, nullptr);
    const uint32_t before = Points();
    // Stops at the first frame with a popup, so the points gained up to then can be compared with
    // the value it shows. The limit is 30 frames, or 480 ms.
    for (int i = 0; i < 30 && dragon->GetScorePopup() == nullptr; ++i)
        Run(16, 1);
    ASSERT_NE(dragon->GetScorePopup(), nullptr);
    EXPECT_GE(Points() - before, 25u);
    EXPECT_EQ(uint32_t(dragon->GetScorePopup()->GetValue()), Points() - before);
}

TEST_F(PegDragonLevelTest, AWinSendsTheDragonsAwaySilentlyOnceTheDropSettles)
{
    constexpr int32_t kLeaveSound = 316;
    Game& game = *m_game;
    // Both flags are set before the end check runs, which then has five frames to reach the won
    // state.
    game.SetWon(true);
    game.SetBoardIdle(true);
    game.ChangeState(Game::kStateCheckEnded);
    for (int frame = 0; frame < 5 && game.GetCurrentStateId() != Game::kStateWon; ++frame)
        Run(16, 1);
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStateWon);
    auto* won = dynamic_cast<GameWonState*>(game.GetStateTable()->Get(Game::kStateWon));
    ASSERT_NE(won, nullptr);
    // Clears any earlier playback, so the sound being silent at the end means that the leaving
    // dragons did not start it.
    AudioManager::GetInstance().StopSound(kLeaveSound);

    // They stay through the entry pause and the start of the drop.
    for (int frame = 0; frame < 100 && won->GetPhase() == 1; ++frame)
        Run(16, 1);
    // The phase goes from 1 to 3 in this run, and both dragons are still in.
    ASSERT_EQ(won->GetPhase(), 3);
    EXPECT_EQ(Dragons().GetActiveCount(), 2u);
    // Allows up to 32 seconds of game time for the drop to settle.
    for (int frame = 0; frame < 2000 && won->GetPhase() != 4; ++frame)
        Run(16, 1);
    ASSERT_EQ(won->GetPhase(), 4);
    EXPECT_EQ(Dragons().GetActiveCount(), 0u);
    EXPECT_FALSE(AudioManager::GetInstance().IsSoundPlaying(kLeaveSound));
}

} // namespace
} // namespace Kelvane::Fizzgrove
