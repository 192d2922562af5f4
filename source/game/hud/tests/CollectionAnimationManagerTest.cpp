/*
 * Checks the manager that flies collected items over a layer. A launch creates an animation,
 * Update moves the flights on, the arrived signal passes a kind and the finished signal passes the
 * animation itself; the fixture logs both as numbers. The signals are connected in SetUp, ahead of
 * the launches, because a batch can announce its first arrival inside the launch call.
 */
#include "engine/Scenegraph/Node.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/tests/HudTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

class CollectionAnimationManagerTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    void SetUp() override
    {
        manager.GetArrivedSignal().Connect({this, &CollectionAnimationManagerTest::OnArrived});
        manager.GetFinishedSignal().Connect({this, &CollectionAnimationManagerTest::OnFinished});
    }
    void OnArrived(int32_t _kind) { arrived.push_back(_kind); }
    // Stores the type and not the pointer, so the log does not depend on how long the animation
    // lives.
    void OnFinished(CollectionAnimation* _animation) { finished.push_back(_animation->GetSettings().type); }

    // Frames of 10 ms until nothing flies (or 20 s).
    void RunOut()
    {
        for (int32_t i = 0; i < 2000 && manager.GetInFlightCount() > 0; ++i)
            manager.Update(10);
    }

    Engine::SharedPtr<Engine::Node> layer{new Engine::Node()};
    // The two points are flight targets: in the rescue test kind 2 ends at the second, kinds 0, 1
    // and 3 at the first.
    CollectionAnimationManager manager{layer.Get(), {}, Vec2(50.0f, 40.0f), Vec2(60.0f, 50.0f)};
    std::vector<int32_t> arrived;
    std::vector<int32_t> finished;
};

TEST_F(CollectionAnimationManagerTest, BonusesCountUntilReapedAndPenaltiesUntilTheyArrive)
{
    manager.LaunchBonusBatch(3, 0, CollectionAnimationManager::kBonusKind);
    EXPECT_EQ(manager.GetBonusCount(), 3);
    EXPECT_EQ(manager.GetInFlightCount(), 4u); // three bubbles and the summary
    EXPECT_EQ(arrived, std::vector<int32_t>{25}); // the first counts at once
    while (manager.GetInFlightCount() > 0) {
        manager.Update(10);
        // Each bonus stays counted until it is reaped.
        ASSERT_EQ(manager.GetBonusCount(), 3 - std::count(finished.begin(), finished.end(), 25));
    }
    EXPECT_EQ(manager.GetBonusCount(), 0);
    EXPECT_EQ(arrived, (std::vector<int32_t>{25, 25, 25}));
    EXPECT_EQ(std::count(finished.begin(), finished.end(), 25), 3);
    EXPECT_EQ(std::count(finished.begin(), finished.end(), 27), 1);

    manager.LaunchBonusBatch(2, 0, CollectionAnimationManager::kPenaltyKind);
    // The first penalty arrives inside the launch call and is released at once, so one of two is
    // left. A bonus is released at its reaping instead, which is why three still counted as 3
    // above.
    EXPECT_EQ(manager.GetPenaltyCount(), 1);
    RunOut();
    EXPECT_EQ(manager.GetPenaltyCount(), 0);
}

TEST_F(CollectionAnimationManagerTest, PausingTwiceAndResumingOnceStaysPaused)
{
    CollectionAnimation* marker = manager.LaunchTopRowMarker(Vec2(300.0f, 300.0f), 0);
    manager.Update(10);
    const int32_t phase = marker->GetPhase();
    const int32_t timer = marker->GetTimer();
    // Pauses add up: +1 +1 -1 leaves 1, so the 500 ms below must not move the marker. The last -1
    // brings the sum to 0 and the flight goes on.
    manager.AddPauseDelta(1);
    manager.AddPauseDelta(1);
    manager.AddPauseDelta(-1);
    for (int32_t i = 0; i < 50; ++i)
        manager.Update(10);
    EXPECT_EQ(marker->GetPhase(), phase);
    EXPECT_EQ(marker->GetTimer(), timer);
    manager.AddPauseDelta(-1);
    RunOut();
    EXPECT_EQ(finished, std::vector<int32_t>{4});
}

TEST_F(CollectionAnimationManagerTest, RescuedCrittersFlyToTheirTarget)
{
    struct Case {
        int32_t type;
        bool spine;
        int32_t kind;
        Vec2 target;
    };
    for (const Case& c : {Case{16, false, 1, Vec2(50.0f, 40.0f)}, Case{17, true, 2, Vec2(60.0f, 50.0f)},
                          Case{18, true, 3, Vec2(50.0f, 40.0f)}, Case{5, false, 0, Vec2(50.0f, 40.0f)}}) {
        const CollectionAnimation* flight = manager.LaunchRescued(c.type, Vec2(), 1, c.spine);
        EXPECT_EQ(flight->GetSettings().type, c.kind) << c.type;
        EXPECT_EQ(flight->GetSettings().endPosition, c.target) << c.type;
    }
}

TEST_F(CollectionAnimationManagerTest, TheStarFliesItsItemAndTheFeatherOnlyTheGuestBirdsOwn)
{
    struct Case {
        bool star;
        int32_t guestBird;
        int32_t kind; // -1: nothing flies
    };
    // Birds 3 and 16 have no feather item; with no guest bird no feather flies at all.
    for (const Case& c : {Case{true, 0, 5}, Case{true, 4, 5}, Case{false, 0, -1}, Case{false, 2, 11},
                          Case{false, 3, 0}, Case{false, 15, 23}, Case{false, 16, 0}}) {
        // The star flies kind 5 with or without a guest bird. A feather depends on the bird: 2
        // gives kind 11, 15 gives 23, while 3 and 16 still fly, as kind 0.
        const CollectionAnimation* flight = manager.LaunchBird(Vec2(400.0f, 30.0f), c.star, c.guestBird);
        if (c.kind < 0) {
            EXPECT_EQ(flight, nullptr) << c.guestBird;
            continue;
        }
        // Stops the test here because the lines below dereference the flight.
        ASSERT_NE(flight, nullptr) << c.guestBird;
        EXPECT_EQ(flight->GetSettings().type, c.kind) << c.star << " " << c.guestBird;
        EXPECT_EQ(flight->GetSettings().startPosition, Vec2(320.0f, 460.0f));
        EXPECT_EQ(flight->GetSettings().endPosition, Vec2(400.0f, 30.0f));
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
