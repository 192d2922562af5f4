/*
 * Tests timed helpers by feeding them elapsed milliseconds by hand. Delayed calls live in one list
 * shared by the program and advance through UpdateTweens, whereas PositionTween and CountUpValue
 * are local objects that the test updates directly.
 */
#include "engine/Scenegraph/CountUpValue.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/PositionTween.h"
#include "engine/Scenegraph/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Engine {
namespace {

class DelayedCallTest : public ::testing::Test {
protected:
    // Calls left over would hold references to locals of a finished test and could run in the next
    // one.
    void TearDown() override { ClearTweens(); }
};

TEST_F(DelayedCallTest, RunsOnceInTheFrameThatReachesItsDelay)
{
    int calls = 0;
    int frame = 0;
    int calledIn = 0;
    AddDelayedCall(MakeDelayedCallback([&] {
        ++calls;
        calledIn = frame;
    }), 500.0f);
    for (frame = 1; frame <= 40; ++frame)
        UpdateTweens(16.0f);
    EXPECT_EQ(calls, 1);
    // 31 frames make 496 ms, 32 make 512, the first sum to reach 500.
    EXPECT_EQ(calledIn, 32);
    EXPECT_EQ(GetTweenCount(), 0u);
}

TEST_F(DelayedCallTest, ZeroDelayRunsInTheNextUpdateWhateverTheTime)
{
    int calls = 0;
    AddDelayedCall(MakeDelayedCallback([&] { ++calls; }), 0.0f);
    UpdateTweens(0.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayedCallTest, CallsDueTogetherRunInListOrderAndAddedOnesJoinThePass)
{
    std::vector<std::string> order;
    AddDelayedCall(MakeDelayedCallback([&] {
        order.push_back("100");
        // Added during the pass, this call still gets the pass's 200 ms, so its delay of 10 is
        // over at once.
        AddDelayedCall(MakeDelayedCallback([&] { order.push_back("added"); }), 10.0f);
    }), 100.0f);
    AddDelayedCall(MakeDelayedCallback([&] { order.push_back("50"); }), 50.0f);
    UpdateTweens(200.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"100", "50", "added"}));
}

TEST(PositionTweenTest, WaitsForTheDelayThenMovesLinearly)
{
    Node node;
    PositionTween tween(&node);
    tween.Start(Vec2(0, 0), Vec2(100, 50), 1000, false, 200);
    tween.Update(100);
    tween.Update(100);
    // The two updates so far used up the delay of 200, and the node has not been given a position
    // yet.
    EXPECT_EQ(node.GetTransform(), nullptr);
    tween.Update(100);
    EXPECT_FLOAT_EQ(node.GetTransform()->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(node.GetTransform()->GetPosition().y, 5.0f);
    for (int i = 4; i < 12; ++i)
        tween.Update(100);
    // Eleven updates are 1100 ms, less the delay 900 of 1000; the twelfth completes the move.
    EXPECT_FALSE(tween.done);
    tween.Update(100);
    EXPECT_TRUE(tween.done);
    EXPECT_EQ(node.GetTransform()->GetPosition().x, 100.0f);
}

TEST(PositionTweenTest, LoopWrapsTheElapsedTime)
{
    PositionTween tween(nullptr);
    tween.Start(Vec2(0, 0), Vec2(100, 0), 500, true, 0);
    tween.Update(260);
    tween.Update(260);
    // 260 + 260 = 520, which wraps at 500 to 20.
    EXPECT_EQ(tween.elapsed, 20u);
    EXPECT_FALSE(tween.done);
}

TEST(CountUpValueTest, MovesAtItsRateAndReportsArrivalOnce)
{
    CountUpValue value;
    value.target = 10.0f;
    value.finished = false;
    EXPECT_TRUE(value.Update(1000.0f));
    EXPECT_EQ(value.current, 5.0f);
    EXPECT_TRUE(value.Update(1000.0f));
    EXPECT_EQ(value.current, 10.0f);
    // The value already stands at its target, so this update marks it finished and still returns
    // true; the next returns false.
    EXPECT_TRUE(value.Update(1000.0f));
    EXPECT_TRUE(value.finished);
    EXPECT_FALSE(value.Update(1000.0f));
}

} // namespace
} // namespace Kelvane::Engine
