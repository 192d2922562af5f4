/*
 * Flies single collection items under a bare parent node and checks their phase, position, effect
 * and visual after hand-fed time steps. A test fills a settings record with four phase lengths and
 * two ends, builds an item from it and calls Update until the state it wants is reached. The
 * update that starts a flight adds nothing to its elapsed time, so the frame counts here are one
 * more than the time flown suggests. Ends come either as fixed points or as board cells, which go
 * through a converter bound to a small board. The flash variant is used where the visual or the
 * motion depends on the item's type.
 */
#include "source/game/actors/CollectionAnimation.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/game/base/BubbleGraphicsNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;
using Cell = PositionTemplate<short>;

// Board cells 100 points apart.
struct Board {
    // Matches the signature the item's cell converter binds to. The rotation is left as the caller
    // set it, so only the position follows the cell.
    void Convert(Cell _cell, Vec2& _position, Engine::Quaternion& /*_rotation*/)
    {
        _position = Vec2(100.0f * float(_cell.x), 100.0f * float(_cell.y));
    }
};

class CollectionFlight : public ::testing::Test {
protected:
    // FAIL returns from SetUp at once, and googletest then skips the test body, so a running test
    // can rely on m_parent being set.
    void SetUp() override
    {
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        m_parent = new Engine::Node();
    }

    // The ends are fixed 400 points apart in x and -700 in y, which the expected positions below
    // are computed from. Fields not set here keep their defaults, so a test that needs a straight
    // path, a delay or a type sets it on the returned copy.
    CollectionAnimationSettings Settings(uint32_t _p1, uint32_t _p2, uint32_t _p3, uint32_t _p4)
    {
        CollectionAnimationSettings settings;
        settings.phase1Duration = _p1;
        settings.phase2Duration = _p2;
        settings.phase3Duration = _p3;
        settings.phase4Duration = _p4;
        settings.startPosition = Vec2(100, 800);
        settings.endPosition = Vec2(500, 100);
        return settings;
    }

    // Reads the position the item gave its own node, relative to the parent, and drops the depth.
    static Vec2 NodePosition(const CollectionAnimation& _animation)
    {
        const Engine::Vec3& p = _animation.GetNode()->GetTransform()->GetPosition();
        return Vec2(p.x, p.y);
    }

    // Items get this node as a raw pointer, and the converter gets the address of m_board. Both
    // are fixture members, so they outlive the items, which are locals of the test bodies.
    Engine::SharedPtr<Engine::Node> m_parent;
    Board m_board;
};

TEST_F(CollectionFlight, PopsInOnTheSpotThenFliesArrivesAndFinishes)
{
    CollectionAnimation item(CollectionAnimation::CellConverter(), m_parent.Get(), Settings(100, 100, 750, 0));
    int32_t started = -1;
    struct Listener {
        int32_t* type;
        void OnStarted(int32_t _type) { *type = _type; }
    } listener{&started};
    item.GetStartedSignal().Connect(Crosslane_Legacy::Signal<int32_t>::DelegateType(&listener, &Listener::OnStarted));
    item.Update(10);
    EXPECT_EQ(item.GetPhase(), 1);
    // The signal carries the item's type, 0 here because Settings leaves it alone; the -1 set
    // before shows that the handler really ran.
    EXPECT_EQ(started, 0);
    int frames = 0;
    uint32_t halfway = 0;
    uint32_t arrived = 0;
    // The clock starts at 10 to count the update made above. The limit of 200 frames, 2000 ms,
    // ends the loop if the item stays active for good.
    for (uint32_t time = 10; item.IsActive() && frames < 200; ++frames) {
        item.Update(10);
        time += 10;
        if (item.GetPhase() == 1) {
            EXPECT_EQ(NodePosition(item), Vec2(100, 800)) << "no move while popping in";
        }
        // The three moving phases last 100 + 100 + 750 = 950 ms, so half is 475. In steps of 10
        // the elapsed time first reaches that at 480, when the clock shows 490, within the
        // tolerance of 485.
        if (halfway == 0 && item.GetElapsed() * 2 >= 950)
            halfway = time;
        // The fourth phase has no length, so the item may arrive and finish in one update.
        // Checking inside the body, before IsActive is asked again, still catches that frame.
        if (arrived == 0 && item.GetPhase() >= 4)
            arrived = time;
    }
    EXPECT_NEAR(halfway, 485, 10) << "its path half done about 475 ms after its first update";
    EXPECT_NEAR(arrived, 960, 10);
    EXPECT_FALSE(item.IsActive());
    EXPECT_EQ(NodePosition(item), Vec2(500, 100));
    ASSERT_NE(item.GetEffect(), nullptr) << "the arrival burst";
    // The burst hangs on the parent rather than on the item's own node, so it does not depend on
    // that node staying in the scene.
    EXPECT_EQ(item.GetEffect()->GetParent(), m_parent.Get());
}

TEST_F(CollectionFlight, AStraightPathHasConstantSpeedAndEqualEndsStayPut)
{
    CollectionAnimationSettings settings = Settings(0, 1000, 0, 0);
    settings.curvedPath = false;
    CollectionAnimation straight(CollectionAnimation::CellConverter(), m_parent.Get(), settings);
    // The first of the 26 updates only starts the flight, and the other 25 make 250 of 1000 ms. A
    // quarter of the way is x = 100 + 100 = 200 and y = 800 - 175 = 625.
    for (int frame = 0; frame < 26; ++frame)
        straight.Update(10);
    EXPECT_NEAR(NodePosition(straight).x, 100.0f + 400.0f * 0.25f, 1.0f);
    EXPECT_NEAR(NodePosition(straight).y, 800.0f - 700.0f * 0.25f, 1.0f);
    for (const bool curved : {false, true}) {
        CollectionAnimationSettings still = Settings(0, 500, 100, 0);
        // A path of no length has no direction to normalise. The 40 updates of 16 ms outlast the
        // 600 ms flight, so the arrival is checked as well as the way there.
        still.endPosition = still.startPosition;
        still.curvedPath = curved;
        CollectionAnimation item(CollectionAnimation::CellConverter(), m_parent.Get(), still);
        for (int frame = 0; frame < 40; ++frame) {
            item.Update(16);
            EXPECT_EQ(NodePosition(item), Vec2(100, 800));
        }
    }
}

TEST_F(CollectionFlight, ADelayKeepsTheItemInvisibleAndDtZeroAdvancesNothing)
{
    CollectionAnimationSettings settings = Settings(100, 100, 100, 100);
    settings.delay = 300;
    CollectionAnimation item(CollectionAnimation::CellConverter(), m_parent.Get(), settings);
    // 29 updates make 290 ms, still short of the 300 ms delay; the next one reaches it and starts
    // phase 1 with no time elapsed.
    for (int frame = 0; frame < 29; ++frame) {
        item.Update(10);
        EXPECT_EQ(item.GetScale(), 0.0f);
        EXPECT_EQ(item.GetAlpha(), 0.0f);
    }
    item.Update(10);
    EXPECT_EQ(item.GetPhase(), 1);
    const int32_t timer = item.GetTimer();
    item.Update(0);
    EXPECT_EQ(item.GetTimer(), timer);
    EXPECT_EQ(item.GetElapsed(), 0u);
}

TEST_F(CollectionFlight, TrailAndArrivalBurstByType)
{
    for (const int32_t type : {30, 36}) {
        CollectionAnimationSettings settings = Settings(50, 50, 50, 50);
        settings.type = type;
        CollectionAnimation item(CollectionAnimation::CellConverter(), m_parent.Get(), settings);
        item.Update(16);
        // Type 36 already has an effect after its first update and has one again on arrival, while
        // type 30 has none at either point. The fourth phase lasts 50 ms here, so the item is
        // still in it when the arrival is checked.
        EXPECT_EQ(item.GetEffect() != nullptr, type == 36) << type << ": trail";
        while (item.GetPhase() < 4)
            item.Update(16);
        EXPECT_EQ(item.GetEffect() != nullptr, type == 36) << type << ": arrival";
    }
}

// The level's flights are made by kind alone: each kind brings its own look.
TEST_F(CollectionFlight, EachKindFliesItsOwnVisual)
{
    enum eLook { kNothing, kPicture, kTimeline, kBubble };
    const struct {
        int32_t type;
        eLook look;
    } kinds[] = {{0, kNothing},   {1, kTimeline},  {5, kPicture},   {23, kPicture}, {25, kBubble},
                 {27, kTimeline}, {28, kTimeline}, {36, kTimeline}, {40, kNothing}};
    for (const auto& kind : kinds) {
        CollectionAnimationSettings settings = Settings(50, 50, 50, 0);
        settings.type = kind.type;
        CollectionAnimationFlash item(CollectionAnimation::CellConverter(), m_parent.Get(), settings);
        const Engine::Node* visual = item.GetVisual();
        ASSERT_EQ(visual != nullptr, kind.look != kNothing) << "kind " << kind.type;
        if (visual == nullptr)
            continue;
        // A picture has no cast of its own: it is recognised by a visual that is neither a
        // timeline nor a bubble.
        EXPECT_EQ(dynamic_cast<const Engine::FlashPlayerNode*>(visual) != nullptr, kind.look == kTimeline) << kind.type;
        EXPECT_EQ(dynamic_cast<const BubbleGraphicsNode*>(visual) != nullptr, kind.look == kBubble) << kind.type;
        EXPECT_EQ(visual->GetParent(), item.GetNode()) << kind.type;
        // The first update starts the flight and the second moves it into the popping-in phase,
        // where the visual must be showing.
        item.Update(10);
        item.Update(10);
        EXPECT_TRUE(visual->IsVisible()) << kind.type << ": shown once popping in";
    }
}

// The once-played kind waits on the spot through the first two phases and flies in the third.
TEST_F(CollectionFlight, TheOncePlayedKindFliesOnlyInItsThirdPhase)
{
    CollectionAnimationSettings settings = Settings(100, 100, 750, 0);
    settings.type = 36;
    settings.curvedPath = false;
    CollectionAnimationFlash item(CollectionAnimation::CellConverter(), m_parent.Get(), settings);
    item.Update(10);
    for (int frame = 0; item.GetPhase() < 3 && frame < 100; ++frame) {
        EXPECT_EQ(NodePosition(item), Vec2(100, 800)) << "phase " << item.GetPhase();
        item.Update(10);
    }
    ASSERT_EQ(item.GetPhase(), 3);
    // Phase 3 covers 750 of the 950 ms, so the item gets about 79 percent of the way: 800 - 552.6
    // = 247.4, short of the end at 100.
    for (int frame = 0; item.GetPhase() == 3 && frame < 200; ++frame)
        item.Update(10);
    // Its clock runs over the third phase only, against the whole flight's length.
    EXPECT_NEAR(NodePosition(item).y, 800.0f - 700.0f * 750.0f / 950.0f, 1.0f);
}

TEST_F(CollectionFlight, BoardEndsFollowTheirCellsWhenTheRowsShift)
{
    CollectionAnimationSettings settings = Settings(0, 1000, 0, 0);
    // With these flags the ends come from the cells through the converter, and the fixed points
    // from Settings are not used: cell (1, 1) gives (100, 100).
    settings.startOnBoard = true;
    settings.endOnBoard = true;
    settings.startCell = Cell(1, 1);
    settings.endCell = Cell(3, 1);
    CollectionAnimation item(CollectionAnimation::CellConverter(&m_board, &Board::Convert), m_parent.Get(), settings);
    EXPECT_EQ(item.GetStartPosition(), Vec2(100, 100));
    // Two rows down turns the cells into (1, 3) and (3, 3), and both end points are worked out
    // again from them, at y = 300.
    item.ShiftRows(2);
    EXPECT_EQ(item.GetStartPosition(), Vec2(100, 300));
    EXPECT_EQ(item.GetEndPosition(), Vec2(300, 300));
    for (int frame = 0; frame < 3; ++frame)
        item.Update(16);
    EXPECT_EQ(item.GetPhase(), 2);
    EXPECT_EQ(NodePosition(item).y, 300.0f) << "the flight runs along the shifted row";
}

} // namespace
} // namespace Kelvane::Fizzgrove
