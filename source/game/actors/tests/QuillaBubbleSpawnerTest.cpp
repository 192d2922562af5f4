/*
 * Runs the spawner that brings bubbles to the launcher and checks its two separate jobs.
 * StartLoaded sends one bubble along an arc to the launcher, and SetQueue reveals the waiting
 * slots one by one on a 250 ms clock. Arrivals are counted through connected signals, so tests can
 * tell one report from several. The Triple_Swap event, held by a shared service, decides the
 * number of slots and is started before the spawner is made.
 */
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/actors/FlashPlayerNodeBubbleAppear.h"
#include "source/game/actors/QuillaBubbleSpawner.h"
#include "source/game/actors/tests/BubbleTypeTesting.h"
#include "source/game/actors/tests/CharacterTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

// Signal receiver: the counts show both that an arrival was reported and that it wasn't reported
// twice.
struct QuillaArrivals {
    int loaded = 0;
    int settled = 0;
    void OnLoaded() { ++loaded; }
    void OnSettled() { ++settled; }
};

class QuillaBubbleSpawnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseLevelBundle({}); }
    void SetUp() override { m_root = new Engine::Node(); }
    // The event service outlives a single test, so a running Triple_Swap would give the next
    // test's spawner a second slot.
    void TearDown() override { LocalEventService::Find()->StopEvent("Triple_Swap"); }

    // Connects both signals before the spawner gets its first update, so no arrival is missed.
    // They point into the fixture, so the spawner must not be used after it is gone; the tests
    // hold it in a local variable.
    std::unique_ptr<QuillaBubbleSpawner> Make()
    {
        auto spawner = std::make_unique<QuillaBubbleSpawner>(m_root.Get());
        spawner->m_loadedArrived.Connect({&m_arrivals, &QuillaArrivals::OnLoaded});
        spawner->m_queueArrived.Connect({&m_arrivals, &QuillaArrivals::OnSettled});
        return spawner;
    }
    // One frame: the spawner, then the scene (which plays the appear animations).
    void Frame(QuillaBubbleSpawner& _spawner, uint32_t _ms)
    {
        _spawner.Update(_ms);
        Content::Testing::StepFrame(_ms, *m_root);
    }

    Engine::SharedPtr<Engine::Node> m_root;
    QuillaArrivals m_arrivals;
};

void ExpectAt(const Vec2& _actual, float _x, float _y, float _tolerance = 0.001f)
{
    EXPECT_NEAR(_actual.x, _x, _tolerance);
    EXPECT_NEAR(_actual.y, _y, _tolerance);
}

TEST_F(QuillaBubbleSpawnerTest, TheLoadedBubbleArcsToTheLauncherAndArrivesOnce)
{
    std::unique_ptr<QuillaBubbleSpawner> spawner = Make();
    spawner->StartLoaded(Colour(3));
    EXPECT_FALSE(spawner->IsFinished());
    ExpectAt(spawner->GetLoadedNode()->GetBasePosition(), 225.0f, 855.0f);
    // The line from (225, 855) to (320, 810) has its middle at (272.5, 832.5), and 50 pixels
    // higher gives 782.5.
    spawner->Update(162);
    // Halfway along the line and 50 pixels above it; whole milliseconds stop half a ms short.
    ExpectAt(spawner->GetLoadedNode()->GetBasePosition(), 272.5f, 782.5f, 0.3f);
    // The arc takes 325 ms. 162 + 100 = 262 is still short of that; the next 100 reach 362, where
    // the bubble stops exactly on the launcher.
    spawner->Update(100);
    EXPECT_EQ(m_arrivals.loaded, 0);
    spawner->Update(100);
    ExpectAt(spawner->GetLoadedNode()->GetBasePosition(), 320.0f, 810.0f);
    EXPECT_EQ(m_arrivals.loaded, 1);
    EXPECT_TRUE(spawner->IsFinished());
    // Time after the arrival must not report it again.
    spawner->Update(100);
    EXPECT_EQ(m_arrivals.loaded, 1);
}

TEST_F(QuillaBubbleSpawnerTest, TripleSwapGivesASecondSmallerSlot)
{
    // The plain case has to come first, because the event stays on until TearDown.
    for (const bool triple : {false, true}) {
        if (triple)
            LocalEventService::Find()->StartOrExtendEvent("Triple_Swap", 600, 0);
        std::unique_ptr<QuillaBubbleSpawner> spawner = Make();
        const uint32_t slots = triple ? 2 : 1;
        ASSERT_EQ(spawner->GetAppearAnimations().GetCount(), slots);
        ASSERT_EQ(spawner->GetQueueNodes().GetCount(), slots);
        for (uint32_t i = 0; i < slots; ++i) {
            const Engine::NodeTransform* appear = spawner->GetAppearAnimations()[i]->GetTransform();
            // Slot 1 lies 30 pixels left of and 10 above slot 0, at (195, 845), and is drawn at
            // 0.9 of the size.
            ExpectAt(Vec2(appear->GetPosition().x, appear->GetPosition().y), 225.0f - 30.0f * float(i), 855.0f - 10.0f * float(i));
            EXPECT_FLOAT_EQ(appear->GetScale().x, i == 0 ? 1.0f : 0.9f);
            EXPECT_FALSE(spawner->GetAppearAnimations()[i]->IsVisible());
            ExpectAt(spawner->GetQueueNodes()[i]->GetBasePosition(), 225.0f - 30.0f * float(i), 855.0f - 10.0f * float(i));
        }
    }
}

TEST_F(QuillaBubbleSpawnerTest, AQueueChangeRevealsOneSlotEvery250MsThenSettles)
{
    LocalEventService::Find()->StartOrExtendEvent("Triple_Swap", 600, 0);
    std::unique_ptr<QuillaBubbleSpawner> spawner = Make();
    FlashPlayerNodeBubbleAppear* first = spawner->GetAppearAnimations()[0];
    FlashPlayerNodeBubbleAppear* second = spawner->GetAppearAnimations()[1];
    // The reveal clock runs before there is a queue: 100 here and 100 after SetQueue make 200, so
    // 50 more bring the first slot at 250 ms.
    Frame(*spawner, 100);
    spawner->SetQueue({Colour(2), Colour(5)});
    Frame(*spawner, 100);
    EXPECT_FALSE(first->IsVisible()); // 200 ms since the last reveal
    Frame(*spawner, 50);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(first->GetBubbleGraphic()->GetBubbleType(), Colour(2));
    EXPECT_FALSE(second->IsVisible());
    // The clock began again with the first reveal: 200 ms is too early for the second slot, 250 is
    // enough.
    Frame(*spawner, 200);
    EXPECT_FALSE(second->IsVisible());
    Frame(*spawner, 50);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(second->GetBubbleGraphic()->GetBubbleType(), Colour(5));
    // Up to 3200 ms for the appear animations to play out; both nodes are hidden again once the
    // queue has settled.
    for (int i = 0; i < 200 && m_arrivals.settled == 0; ++i)
        Frame(*spawner, 16);
    EXPECT_EQ(m_arrivals.settled, 1);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible());
    Frame(*spawner, 16);
    EXPECT_TRUE(spawner->IsFinished());
    EXPECT_EQ(m_arrivals.settled, 1);
}

TEST_F(QuillaBubbleSpawnerTest, ADisabledSpawnerWaitsButItsRevealClockRuns)
{
    std::unique_ptr<QuillaBubbleSpawner> spawner = Make();
    spawner->SetActive(false);
    spawner->StartLoaded(Colour(3));
    // StartLoaded had no effect while the spawner was off, so nothing is under way.
    EXPECT_TRUE(spawner->IsFinished());
    spawner->SetActive(true);
    spawner->SetQueue({Colour(4)});
    spawner->SetActive(false);
    // Longer than the 250 ms interval, yet nothing is revealed while the spawner is off.
    Frame(*spawner, 400);
    EXPECT_FALSE(spawner->GetAppearAnimations()[0]->IsVisible());
    spawner->SetActive(true);
    spawner->SetQueue({Colour(4)});
    // One millisecond is enough, because the 400 ms spent disabled counted towards the interval.
    Frame(*spawner, 1);
    EXPECT_TRUE(spawner->GetAppearAnimations()[0]->IsVisible());
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
