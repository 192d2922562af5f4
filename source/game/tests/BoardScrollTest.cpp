/*
 * Drives a puzzle board's vertical scroll frame by frame and checks where the board, the ceiling
 * guard and the physics bodies end up. The fixture ties the manager to a physics layer, play area
 * walls, a fixed rotation and a recording owner. A test loads rows, enables or requests a scroll,
 * then steps the physics before the scroll in each frame until scrolling stops. Owner and
 * animators log their notifications as strings, so one list comparison covers both content and
 * order. The speed and animator tests use the same kind of log without scrolling.
 */
#include "engine/Scenegraph/Node.h"
#include "source/game/IPackAnimator.h"
#include "source/game/IPuzzleBoardRotationCB.h"
#include "source/game/PackAnimationsManager.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/ScrollInfo.h"
#include "source/game/actors/ActorCeiling.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

// Spin requests are dropped and the angle stays 0, so expected positions need no rotation applied.
class FlatRotation : public IPuzzleBoardRotationCB {
public:
    void SpinBoard(const Engine::Vec2&, const Engine::Vec2&, float, float, float, float) override {}
    float GetBoardAngle() override { return 0.0f; }
};

// The level's side, recording the scroll reports.
class ScrollOwner : public RecordingBoardOwner {
public:
    // std::to_string turns the bool into 1 or 0, so "Down 1" stands for a report with _atLimit
    // true.
    void OnScrollDownStarted(bool _atLimit) override { calls.push_back("Down " + std::to_string(_atLimit)); }
    void OnScrollUpStarted(bool _atLimit) override { calls.push_back("Up " + std::to_string(_atLimit)); }
    // The row count is left out of the entry: "Rows 0" tells the direction but not how many rows
    // moved.
    void OnRowsScrolled(int32_t, bool _downward) override { calls.push_back("Rows " + std::to_string(_downward)); }
    void OnScrollFinished() override { calls.push_back("Finished"); }
};

// Records the notifications it is sent; finishes when told to.
class RecordingAnimator : public IPackAnimator {
public:
    // The log is borrowed and must outlive the last notification. Destroying the animator does not
    // touch it, so a test's local vector may go before the fixture's manager does.
    explicit RecordingAnimator(std::vector<std::string>* _log) : m_log(_log) {}
    void Update(uint32_t _dtMs) override { m_log->push_back("Update " + std::to_string(_dtMs)); }
    void OnMaxSpeedReached() override { m_log->push_back("MaxSpeed"); }
    void OnBoardMovesUp() override { m_log->push_back("Up"); }
    void OnBoardMovesDown() override { m_log->push_back("Down"); }
    bool IsFinished() const override { return finished; }

    bool finished = false;

private:
    std::vector<std::string>* m_log;
};

// A flat board of 13 columns with the play area's walls and ceiling, scrolled
// frame by frame as the level's states do: physics step, then the scroll step.
class BoardScrollTest : public ::testing::Test {
protected:
    BoardScrollTest()
        : m_layer(false, nullptr)
        , m_walls(m_layer.GetPhysicsWorld(), Engine::Vec2(640.0f, 1040.0f), 100.0f)
        , m_boardLayer(new Engine::Node())
        , m_manager(&m_layer, &m_owner, &m_rotation, &m_walls, {13, 22}, 58, Engine::Vec2(-57.0f, 50.0f), 0, 0,
                    Cell(6, 5), m_boardLayer.Get(), nullptr, nullptr)
    {
    }

    // _rows full rows, each row's colour naming it.
    void LoadRows(int16_t _rows)
    {
        // The colours run 1 to 8 and then repeat: row 0 gets 1, row 1 gets 2, row 8 gets 1 again.
        for (int16_t row = 0; row < _rows; ++row) {
            for (int16_t column = 0; column < 13; ++column)
                m_manager.GetModel().AddLevelBubble(0, {column, row}, BubbleType{1, 1 + row % 8, 0});
        }
        m_manager.GetModel().SetForecasting(false);
        m_manager.OnRowsShifted(0, 0, 0.0f);
    }

    // Frames until a scroll has started and finished; false when it never ends.
    bool ScrollToRest()
    {
        // Without this latch the idle frames before the scroll begins would pass for its end. The
        // state is sampled after each ScrollStep, so a scroll that begins and ends inside one step
        // is not noticed. The limit of 3000 frames at 16 ms is 48 seconds of simulated time.
        bool started = false;
        for (int frame = 0; frame < 3000; ++frame) {
            m_layer.Update(16);
            m_manager.ScrollStep();
            started = started || m_manager.IsScrolling();
            if (started && !m_manager.IsScrolling())
                return true;
        }
        return false;
    }

    float GuardY() const { return m_walls.GetCeiling()->GetGuardScreenPosition().y; }

    // The declaration order matters: members are built top to bottom, and m_manager comes last
    // because its constructor is handed pointers to the layer, owner, rotation, walls and board
    // node above it. Destruction runs the other way, so the manager goes first.
    WindowlessApplication m_app;
    GameSimulationLayer m_layer;
    PlayAreaWalls m_walls;
    ScrollOwner m_owner;
    FlatRotation m_rotation;
    Engine::SharedPtr<Engine::Node> m_boardLayer;
    PuzzleBoardManager m_manager;
};

TEST_F(BoardScrollTest, ATallBoardScrollsUpUntilItsLowestRowIsInSightAndRestsAtItsCells)
{
    LoadRows(14);
    PuzzleBoardModel& model = m_manager.GetModel();
    model.SetVisibleRowCount(10);
    m_manager.SetScrollEnabled(true);
    ASSERT_TRUE(ScrollToRest());

    // Two rows of offset first, then row 0 went into the forecast.
    EXPECT_EQ(model.GetRowOffset(), 2);
    // LoadRows gave row 0 colour 1 and row 1 colour 2. After one row of shift, colour 1 is found
    // in the forecast and colour 2 in the board's row 0.
    EXPECT_EQ(model.GetForecaster().GetRowShift(), 1);
    EXPECT_EQ(model.GetForecaster().GetCell({4, 0}).type.colour, 1);
    EXPECT_EQ(model.GetPackBubbleAt({4, 0})->GetType().colour, 2);
    EXPECT_EQ(m_owner.calls,
              (std::vector<std::string>{"Down 1", "Down 0", "Rows 0", "Down 0", "Rows 0", "Rows 0", "Finished"}));

    // At rest: no scroll offset, the ceiling guard's lower edge 29 pixels above
    // row 0's centres, and every body at its cell.
    const BoardGeometry& geometry = m_manager.GetGeometry();
    EXPECT_EQ(geometry.GetScrollOffsetY(), 0);
    EXPECT_EQ(geometry.GetParity(), model.GetGridParity());
    EXPECT_NEAR(GuardY(), geometry.GridToWorld(Cell(0, 0), true).y - 29.0f, 0.01f);
    EXPECT_NEAR(m_manager.GetBoardTop(), geometry.GridToWorld(Cell(0, 0), true).y, 0.01f);
    // (12, 12) is in the last row: of 14 rows one went into the forecast, which leaves rows 0 to
    // 12.
    for (const Cell cell : {Cell(0, 0), Cell(7, 5), Cell(12, 12)}) {
        ActorPackBubble* bubble = model.GetPackBubbleAt(cell);
        ASSERT_NE(bubble, nullptr);
        const Engine::Vec2 body =
            m_layer.GetPhysicsWorld()->WorldToScreen(bubble->GetSimulation()->GetBody()->GetPosition());
        EXPECT_NEAR(body.y, geometry.GridToWorldUnrotated(cell).y, 0.01f) << ToString(cell);
        EXPECT_NEAR(bubble->GetVelocity().y, 0.0f, 1e-6f);
    }
}

TEST_F(BoardScrollTest, AShotSettlingWhileTheBoardScrollsMovesWithIt)
{
    LoadRows(14);
    PuzzleBoardModel& model = m_manager.GetModel();
    model.SetVisibleRowCount(10);
    m_manager.SetScrollEnabled(true);
    // A single frame starts the scroll but does not finish it, so the shot lands on a moving
    // board.
    m_layer.Update(16);
    m_manager.ScrollStep();
    ASSERT_TRUE(m_manager.IsScrolling());

    PackHitEvent hit;
    hit.playerFlag = false;
    // Rows 0 to 13 are loaded, so row 14 is the first free one and (5, 13) is a neighbour already
    // moving with the board.
    hit.shotCell = Cell(5, 14);
    hit.bubbleType = BubbleType{1, 3, 0};
    ASSERT_TRUE(m_manager.TryAttachShot(hit));
    const ActorPackBubble* landed = model.GetPackBubbleAt(Cell(5, 14));
    ASSERT_NE(landed, nullptr);
    const float boardSpeed = model.GetPackBubbleAt(Cell(5, 13))->GetVelocity().y;
    // Rules out a match of two zero speeds in the next check.
    EXPECT_NE(boardSpeed, 0.0f);
    EXPECT_FLOAT_EQ(landed->GetVelocity().y, boardSpeed);

    // It ends the scroll at its cell with the rest of the board.
    ASSERT_TRUE(ScrollToRest());
    const Engine::Vec2 body
        = m_layer.GetPhysicsWorld()->WorldToScreen(landed->GetSimulation()->GetBody()->GetPosition());
    // The cell is read from the bubble, not taken as (5, 14), because a row shift during the
    // scroll renumbers it.
    EXPECT_NEAR(body.y, m_manager.GetGeometry().GridToWorldUnrotated(landed->m_cell).y, 0.01f);
}

TEST_F(BoardScrollTest, AScrollWhoseTargetIsPassedAlreadyShiftsAndFinishesInItsFirstFrame)
{
    LoadRows(12);
    m_manager.GetModel().SetVisibleRowCount(11);
    m_manager.GetModel().SetRowOffset(1);
    m_manager.SetScrollEnabled(true);
    // A request whose target lies 29 pixels above the board's top edge: reached before any move.
    m_manager.ScrollUp(false, 0, 1);
    ASSERT_TRUE(m_manager.IsScrolling());
    // No physics step runs in this test, so the shift from offset 1 to 0 and the finish come from
    // this one call.
    m_manager.ScrollStep();
    EXPECT_FALSE(m_manager.IsScrolling());
    EXPECT_EQ(m_manager.GetModel().GetRowOffset(), 0);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"Up 0", "Rows 1", "Finished"}));
}

TEST_F(BoardScrollTest, WithoutABubbleInRowZeroTheTopEdgeIsTheCeilings)
{
    // The lone bubble sits in row 2, leaving row 0 empty. With row 0 filled, the board top is that
    // row's centre line instead, 29 pixels below the guard.
    m_manager.GetModel().AddLevelBubble(0, {3, 2}, BubbleType{1, 2, 0});
    m_manager.GetModel().SetForecasting(false);
    m_manager.OnRowsShifted(0, 0, 0.0f);
    EXPECT_FLOAT_EQ(m_manager.GetBoardTop(), GuardY());
}

TEST_F(BoardScrollTest, IntroSpeedsFollowTheProgressAndOnlyTheFullOneTellsThePackAnimations)
{
    std::vector<std::string> log;
    m_manager.GetPackAnimations().Add(std::make_unique<RecordingAnimator>(&log));
    // The expected speeds lie on 1 + 4 * progress: 0.6 gives 3.4, 0 gives 1 and 1 gives 5.
    const struct {
        float progress;
        float speed;
        std::vector<std::string> told;
    } cases[] = {{0.6f, 3.4f, {}}, {0.0f, 1.0f, {}}, {1.0f, 5.0f, {"MaxSpeed"}}};
    for (const auto& c : cases) {
        log.clear();
        m_manager.SetIntroScrollSpeed(c.progress);
        EXPECT_FLOAT_EQ(m_manager.GetScrollSpeed(), c.speed) << c.progress;
        EXPECT_EQ(log, c.told) << c.progress;
    }
    log.clear();
    m_manager.SetMaxIntroScrollSpeed();
    EXPECT_FLOAT_EQ(m_manager.GetScrollSpeed(), 5.0f);
    EXPECT_EQ(log, std::vector<std::string>{"MaxSpeed"});
    m_manager.SetNormalScrollSpeed();
    EXPECT_FLOAT_EQ(m_manager.GetScrollSpeed(), 1.5f);
    m_manager.SetFastScrollSpeed();
    EXPECT_FLOAT_EQ(m_manager.GetScrollSpeed(), 3.0f);
}

TEST(PackAnimations, AnimatorsHearEachNotificationInOrderAndGoOnceFinished)
{
    std::vector<std::string> first;
    std::vector<std::string> second;
    PackAnimationsManager manager(22, nullptr);
    // The manager takes ownership and hands back a plain pointer. The downcast holds because a
    // RecordingAnimator was just passed in. The pointer must not be used after the Update that
    // drops the animator.
    auto* a = static_cast<RecordingAnimator*>(manager.Add(std::make_unique<RecordingAnimator>(&first)));
    manager.Add(std::make_unique<RecordingAnimator>(&second));
    manager.OnBoardMovesUp();
    manager.OnBoardMovesDown();
    a->finished = true;
    // The finished animator still gets this update and is dropped in the same call, so its log
    // ends at "Update 16" while the second one goes on to "Update 20".
    manager.Update(16);
    EXPECT_EQ(manager.GetCount(), 1u);
    manager.Update(20);
    EXPECT_EQ(first, (std::vector<std::string>{"Up", "Down", "Update 16"}));
    EXPECT_EQ(second, (std::vector<std::string>{"Up", "Down", "Update 16", "Update 20"}));
}

} // namespace
} // namespace Kelvane::Fizzgrove
