/*
 * Drives a Game by hand, frame by frame, and checks what can be measured without a state machine:
 * the darkening alpha, the sideways shake of the screen node, the pending lists and the refused
 * state change. Update takes the frame time in milliseconds, so a duration is found by adding up
 * steps and noting when a value changes. The fixture loads the level details first, because the
 * grid height comes from them, and then builds the Game on a screen it keeps itself.
 */
#include "source/game/Game.h"

#include "engine/Scenegraph/NodeTransform.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/game/tests/BoardTesting.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/game/GameScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

// A Game for an authored level that has not been set up: its frame still
// darkens and shakes the screen it was given.
class GameFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AudioKit::Tests::UseWaveOutput(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_details.LoadLevel(1, "map_base", "level_0001"));
        // Resting off the origin shows that the shake works around the given position: a screen
        // put back to 0 instead of 5 would fail.
        m_screen->SetPosition(Engine::Vec3(5.0f, 7.0f, 0.0f));
        const int16_t grid[2] = {13, int16_t(m_details.puzzleHeight + 4)};
        m_game = std::make_unique<Game>(nullptr, grid, Engine::Vec2(640.0f, 1040.0f), &m_level, m_details,
                                        m_screen.Get());
        // The first frame after construction runs no state.
        m_game->Update(16);
    }
    void TearDown() override
    {
        // The Game goes first, while the screen, the level and the player still exist.
        m_game.reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    // _frames frames of _stepMs each.
    void Run(uint32_t _stepMs, uint32_t _frames)
    {
        for (uint32_t frame = 0; frame < _frames; ++frame)
            m_game->Update(_stepMs);
    }
    Engine::Vec3 ScreenPosition() const { return m_screen->GetTransform()->GetPosition(); }

    Testing::BundleFolders m_bundle{KELVANE_BUNDLE};
    MapDescriptionLevelDetails m_details;
    MapDescriptionLevel m_level{1, 1, nullptr};
    Engine::SharedPtr<GameScreen> m_screen{new GameScreen()};
    std::unique_ptr<Game> m_game;
};

TEST_F(GameFrameTest, DarkeningRisesIn240MsHoldsThenFadesIn240Ms)
{
    m_game->SetScreenDarken(true, 1000.0f);
    uint32_t reachedAt = 0;
    uint32_t fadeStartedAt = 0;
    uint32_t clearedAt = 0;
    for (uint32_t elapsed = 4; elapsed <= 2000; elapsed += 4) {
        m_game->Update(4);
        const float alpha = m_game->GetDarkenAlpha();
        EXPECT_LE(alpha, 0.3f);
        // The exact comparison needs the rise to land on 0.3f itself. If it stopped short,
        // reachedAt would stay 0 and the two later marks would never be set.
        if (reachedAt == 0 && alpha == 0.3f)
            reachedAt = elapsed;
        if (reachedAt != 0 && fadeStartedAt == 0 && alpha < 0.3f)
            fadeStartedAt = elapsed;
        if (fadeStartedAt != 0 && clearedAt == 0 && alpha == 0.0f)
            clearedAt = elapsed;
    }
    EXPECT_NEAR(double(reachedAt), 240.0, 8.0);
    // The difference is unsigned: if the fade never began, 0 - 240 wraps to 4294967056, far
    // outside the tolerance.
    EXPECT_NEAR(double(fadeStartedAt - reachedAt), 1000.0, 12.0);
    EXPECT_NEAR(double(clearedAt - fadeStartedAt), 240.0, 12.0);
}

TEST_F(GameFrameTest, ShakeLastsAbout251MsAndEndsExactlyAtRest)
{
    m_game->StartShake();
    uint32_t lastDisplacedAt = 0;
    for (uint32_t elapsed = 1; elapsed <= 400; ++elapsed) {
        m_game->Update(1);
        const Engine::Vec3 position = ScreenPosition();
        EXPECT_EQ(position.y, 7.0f);
        EXPECT_LE(std::fabs(position.x - 5.0f), 4.0f);
        // Keeps the last displaced step, not the first return to 5, since a shake may cross its
        // resting place on the way.
        if (position.x != 5.0f)
            lastDisplacedAt = elapsed;
    }
    EXPECT_NEAR(double(lastDisplacedAt), 251.0, 2.0);
    EXPECT_EQ(ScreenPosition().x, 5.0f);
}

TEST_F(GameFrameTest, AZeroFrameTimeMovesNeitherDarkeningNorShake)
{
    m_game->SetScreenDarken(true, 1000.0f);
    m_game->StartShake();
    // 50 ms in all, inside both the 240 ms rise and the 251 ms shake, so both are under way when
    // time stops.
    Run(10, 5);
    const float alpha = m_game->GetDarkenAlpha();
    const Engine::Vec3 position = ScreenPosition();
    ASSERT_GT(alpha, 0.0f);
    ASSERT_NE(position.x, 5.0f);
    Run(0, 10);
    EXPECT_EQ(m_game->GetDarkenAlpha(), alpha);
    EXPECT_EQ(ScreenPosition().x, position.x);
}

TEST_F(GameFrameTest, PendingListsAreFirstInFirstOutAndAnEmptyPopGivesZero)
{
    // The lists are static and outlive m_game, so the test pops all it pushed and leaves nothing
    // for the next one.
    Game::PushPendingBoost(6);
    Game::PushPendingBoost(8);
    Game::PushTutorialGift(13);
    EXPECT_TRUE(Game::HasPendingBoosts());
    EXPECT_EQ(Game::PopPendingBoost(), 6u);
    EXPECT_EQ(Game::PopPendingBoost(), 8u);
    EXPECT_FALSE(Game::HasPendingBoosts());
    EXPECT_EQ(Game::PopPendingBoost(), 0u);
    EXPECT_EQ(Game::PopTutorialGift(), 13u);
    EXPECT_EQ(Game::PopTutorialGift(), 0u);
    EXPECT_FALSE(Game::HasTutorialGifts());
}

TEST_F(GameFrameTest, AStateChangeWithoutAStateMachineIsRefused)
{
    m_game->ChangeState(Game::kStatePlaying);
    m_game->ChangeState(11);
    EXPECT_EQ(m_game->GetCurrentStateId(), Game::kNoState);
}

} // namespace
} // namespace Kelvane::Fizzgrove
