/*
 * Drives a bubble spawner with hand-fed milliseconds and checks where its nodes land, how big they
 * are and how often it reports an arrival. The fixture builds a fresh spawner between kStart and
 * kEnd, and the spawner's two signals feed the counters in Arrivals. The number of queue places
 * depends on the "Triple_Swap" event in the global event service, so a test starts that event
 * before it calls BuildQueueNodes.
 */
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/BubbleSpawner.h"
#include "source/game/actors/tests/CharacterTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

BubbleBase::BubbleType Colour(int32_t _colour)
{
    return BubbleBase::BubbleType{1, _colour, 0, 0};
}

const Vec2 kStart(100.0f, 800.0f);
const Vec2 kEnd(320.0f, 900.0f);

struct Arrivals {
    // Counters rather than flags, so that a signal raised twice for one arrival shows up.
    int loaded = 0;
    int queued = 0;
    void OnLoaded() { ++loaded; }
    void OnQueued() { ++queued; }
};

class BubbleSpawnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseLevelBundle({}); }
    void SetUp() override
    {
        m_root = new Engine::Node();
        m_spawner = std::make_unique<BubbleSpawner>(m_root.Get(), kStart, kEnd);
        m_spawner->SetDurations(300.0f, 200.0f);
        m_spawner->m_loadedArrived.Connect({&m_arrivals, &Arrivals::OnLoaded});
        m_spawner->m_queueArrived.Connect({&m_arrivals, &Arrivals::OnQueued});
    }
    // The event service outlives the fixture. An event left running would give the next test's
    // spawner two queue places where it expects one.
    void TearDown() override { LocalEventService::Find()->StopEvent("Triple_Swap"); }

    static float ScaleOf(const Engine::Node& _node) { return _node.GetTransform()->GetScale().x; }

    Engine::SharedPtr<Engine::Node> m_root;
    std::unique_ptr<BubbleSpawner> m_spawner;
    Arrivals m_arrivals;
};

TEST_F(BubbleSpawnerTest, EachQueuePlaceIsSmallerThanTheOneBefore)
{
    m_spawner->BuildQueueNodes();
    ASSERT_EQ(m_spawner->GetQueueNodes().GetCount(), 1u);
    EXPECT_FLOAT_EQ(ScaleOf(*m_spawner->GetQueueNodes()[0]), 1.0f);

    LocalEventService::Find()->StartOrExtendEvent("Triple_Swap", 600, 0);
    // The second build replaces the nodes of the first instead of adding to them: the count is 2
    // and not 3.
    m_spawner->BuildQueueNodes();
    ASSERT_EQ(m_spawner->GetQueueNodes().GetCount(), 2u);
    EXPECT_FLOAT_EQ(ScaleOf(*m_spawner->GetQueueNodes()[0]), 1.0f);
    EXPECT_FLOAT_EQ(ScaleOf(*m_spawner->GetQueueNodes()[1]), 0.9f);
}

TEST_F(BubbleSpawnerTest, TheLoadedBubbleLandsExactlyOnTheLauncherOnce)
{
    m_spawner->StartLoaded(Colour(3));
    m_spawner->Update(200);
    EXPECT_EQ(m_arrivals.loaded, 0);
    EXPECT_TRUE(m_spawner->GetLoadedNode()->GetRoot()->IsVisible());
    // 200 + 250 = 450 ms is past both durations, and the overshoot must not carry the bubble
    // beyond kEnd.
    m_spawner->Update(250);
    EXPECT_EQ(m_spawner->GetLoadedNode()->GetBasePosition(), kEnd);
    EXPECT_FALSE(m_spawner->GetLoadedNode()->GetRoot()->IsVisible());
    EXPECT_EQ(m_arrivals.loaded, 1);
    EXPECT_TRUE(m_spawner->IsFinished());
    // Updating a finished spawner must not raise the signal again.
    m_spawner->Update(100);
    EXPECT_EQ(m_arrivals.loaded, 1);
}

TEST_F(BubbleSpawnerTest, TheQueueSlidesIntoARowAndEmptyPlacesGo)
{
    LocalEventService::Find()->StartOrExtendEvent("Triple_Swap", 600, 0);
    m_spawner->BuildQueueNodes();
    m_spawner->SetQueue({Colour(2), Colour(5)});
    m_spawner->Update(500);
    EXPECT_EQ(m_arrivals.queued, 1);
    ASSERT_EQ(m_spawner->GetQueueNodes().GetCount(), 2u);
    EXPECT_EQ(m_spawner->GetQueueNodes()[0]->GetBasePosition(), kStart);
    // The second place lies 30 left of and 10 above the first, at (70, 790).
    EXPECT_EQ(m_spawner->GetQueueNodes()[1]->GetBasePosition(), kStart - Vec2(30.0f, 10.0f));

    // Kept to show that the next SetQueue reuses this node for the new bubble instead of making
    // another.
    BubbleGraphicsNode* first = m_spawner->GetQueueNodes()[0];
    // The empty type in second place takes that node out of the list, so one of the two remains.
    m_spawner->SetQueue({Colour(4), BubbleBase::kEmptyType});
    ASSERT_EQ(m_spawner->GetQueueNodes().GetCount(), 1u);
    EXPECT_EQ(m_spawner->GetQueueNodes()[0], first);
    EXPECT_EQ(first->GetBubbleType(), Colour(4));
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
