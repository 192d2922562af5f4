/*
 * Drives score popups through hand-fed milliseconds and checks their phases: a delay, a rise, a
 * hold that pulses and an end phase, after which the popup is done. The first test steps one popup
 * directly; the others go through ScoreAnimationList, which updates its popups together, shifts
 * their cells and deletes the finished ones. Labels hang under the fixture's layer node, so its
 * child count tells how many popups are left.
 */
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/ScoreAnimation.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;
using Cell = ScoreAnimation::Cell;

class ScoreAnimationTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    void OnHoldFinished(ScoreAnimation*) { ++holdsFinished; }

    Engine::SharedPtr<Engine::Node> layer{new Engine::Node()};
    BoardGeometry geometry{58, false, Vec2(0.0f, 0.0f)};
    int32_t holdsFinished = 0;
};

TEST_F(ScoreAnimationTest, RisesAtOnceAndSetValueRestartsTheHoldOnlyDuringIt)
{
    ScoreAnimation popup(10, Vec2(100.0f, 200.0f), 0.0f, layer.Get(), nullptr, Cell(), 30.0f, -30.0f, false);
    popup.GetHoldFinishedSignal().Connect({this, &ScoreAnimationTest::OnHoldFinished});
    EXPECT_FALSE(popup.GetLabel()->IsVisible());
    popup.Update(1.0f); // the zero delay ends
    popup.Update(125.0f);
    EXPECT_TRUE(popup.GetLabel()->IsVisible());
    // Rising: only the number changes.
    popup.SetValue(20);
    EXPECT_FALSE(popup.IsPulsing());
    popup.Update(125.0f); // the rise ends: the hold pulses once
    EXPECT_TRUE(popup.IsPulsing());
    popup.Update(300.0f);
    EXPECT_FALSE(popup.IsPulsing());

    popup.Update(50.0f); // 350 of the 400 ms hold gone
    popup.SetValue(30);
    EXPECT_TRUE(popup.IsPulsing());
    // Without a restart the hold would end here, at 350 + 350 of 400 ms; restarted, it has 50 ms
    // left.
    popup.Update(350.0f);
    EXPECT_EQ(holdsFinished, 0);
    popup.Update(50.0f);
    EXPECT_EQ(holdsFinished, 1);
    EXPECT_EQ(popup.GetValue(), 30);
    popup.Update(300.0f);
    EXPECT_TRUE(popup.IsDone());
}

TEST_F(ScoreAnimationTest, APopupOnACellFollowsItsRow)
{
    ScoreAnimationList list(layer.Get());
    ScoreAnimation* popup = list.Add(50, nullptr, Vec2(), -1, &geometry, Cell(2, 3), 0, 0.0f, 0.0f);
    list.Update(1);
    list.Update(250);
    // Cell(2, 3) becomes Cell(2, 2); the label is compared after one more Update.
    list.ShiftCellRows(-1);
    list.Update(1);
    EXPECT_EQ(popup->GetCell(), Cell(2, 2));
    const Engine::Vec3 at = popup->GetLabel()->GetTransform()->GetPosition();
    const Vec2 expected = geometry.GridToWorld(Cell(2, 2), true);
    EXPECT_FLOAT_EQ(at.x, expected.x);
    EXPECT_FLOAT_EQ(at.y, expected.y);
}

TEST_F(ScoreAnimationTest, TheListDeletesEachPopupInTheFrameItIsDone)
{
    ScoreAnimationList list(layer.Get());
    list.AddPegDragon(5, Vec2(100.0f, 100.0f)); // 250 + 500 + 300 ms
    list.AddCaught(7, Vec2(100.0f, 100.0f));    // 250 + 1000 + 750 ms
    EXPECT_EQ(layer->GetChildCount(), 2u);
    uint32_t elapsed = 1;
    list.Update(1);
    // The first popup takes 250 + 500 + 300 = 1050 ms after the opening 1 ms step, so it goes on
    // the 21st step of 50 ms, at 1051. The other has 2000 ms and is still running.
    while (list.GetAnimations().size() == 2) {
        list.Update(50);
        elapsed += 50;
    }
    EXPECT_EQ(elapsed, 1051u);
    EXPECT_EQ(list.GetAnimations().front()->GetValue(), 7);
    EXPECT_EQ(layer->GetChildCount(), 1u);
    list.Clear();
    EXPECT_EQ(layer->GetChildCount(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
