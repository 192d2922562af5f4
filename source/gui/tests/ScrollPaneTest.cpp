/*
 * These tests exercise a scroll pane without drawing: dragging, coasting, springing back, the
 * fading bar, taking over touches, and picking. Each builds a pane with one tall row, sends
 * touches by hand and calls Update, which moves the content by one step per call. The offset is 0
 * at the start of the content and grows negative as the user scrolls on, so 1000 units of content
 * in a 400-unit view can travel to -600.
 */
#include "source/gui/Image.h"
#include "source/gui/ScrollPane.h"

#include "engine/Scenegraph/PickingTest.h"

#include <gtest/gtest.h>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::SharedPtr;
using Kelvane::Engine::Vec2;

namespace {

// A vertical pane with a 400-unit view over _contentHeight units of rows.
SharedPtr<ScrollPane> MakePane(float _contentHeight)
{
    SharedPtr<ScrollPane> pane(new ScrollPane("list"));
    pane->SetViewRect(0, 100, 300, 500);
    pane->SetAxis(ScrollPane::kVertical);
    // An image is placed by its centre, so half the height puts its top edge at 0 and its bottom
    // edge at _contentHeight.
    pane->AddWidget(new Image("row", Vec2(150.0f, _contentHeight / 2.0f), Vec2(1.0f, 1.0f), 1u,
                              Vec2(300.0f, _contentHeight), false, false, false));
    // The bounds are measured after the row is added, since the scroll range depends on them.
    pane->UpdateContentBounds();
    pane->Update();
    return pane;
}

// Moves a finger along y and leaves it down; a test that wants the release calls OnTouchEnd
// itself. The content follows in Update, not in the touch calls.
void Drag(ScrollPane& _pane, float _from, float _to)
{
    _pane.OnTouchBegin(Vec2(0.0f, 0.0f), Vec2(10.0f, _from));
    _pane.OnTouchMove(Vec2(0.0f, 0.0f), Vec2(10.0f, _to));
    _pane.Update();
}

} // namespace

TEST(ScrollPane, DragPastTheStartFollowsAtThirtyPercent)
{
    SharedPtr<ScrollPane> pane = MakePane(1000.0f);
    Drag(*pane, 100.0f, 200.0f);
    // The finger moves 100 past the start, and 30 per cent of that is 30.
    EXPECT_FLOAT_EQ(pane->GetContentOffset(), 30.0f);
    EXPECT_EQ(pane->GetBarAlpha(), 1.0f);
}

TEST(ScrollPane, ReleaseCoastsWithFriction)
{
    SharedPtr<ScrollPane> pane = MakePane(1000.0f);
    pane->OnTouchBegin(Vec2(0.0f, 0.0f), Vec2(10.0f, 300.0f));
    pane->OnTouchMove(Vec2(0.0f, 0.0f), Vec2(10.0f, 200.0f));
    // Both moves count towards the drag, 100 + 20 = 120, but only the last one sets the speed of
    // the coasting.
    pane->OnTouchMove(Vec2(0.0f, 0.0f), Vec2(10.0f, 180.0f)); // last move: -20
    pane->Update();
    EXPECT_FLOAT_EQ(pane->GetContentOffset(), -120.0f);
    pane->OnTouchEnd(Vec2(0.0f, 0.0f), Vec2(10.0f, 180.0f), false);
    pane->Update();
    // Each update first multiplies the speed by 0.88 and then moves: -20 becomes -17.6, giving
    // -137.6, and then -15.488, giving -153.088.
    EXPECT_FLOAT_EQ(pane->GetContentOffset(), -137.6f);
    pane->Update();
    EXPECT_NEAR(pane->GetContentOffset(), -153.088f, 1e-3);
}

TEST(ScrollPane, SpringsBackWithoutOvershootAndRefusesTouchesMeanwhile)
{
    SharedPtr<ScrollPane> pane = MakePane(1000.0f);
    Drag(*pane, 100.0f, 166.6667f); // 20 units past the start
    EXPECT_NEAR(pane->GetContentOffset(), 20.0f, 1e-3);
    pane->OnTouchEnd(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), false);
    float previous = pane->GetContentOffset();
    int updates = 0;
    // The way back must shrink at each step and land on exactly 0, since the loop compares without
    // a tolerance. The limit of 200 ends the test if it never gets there.
    for (; updates < 200 && pane->GetContentOffset() != 0.0f; ++updates) {
        pane->Update();
        EXPECT_GE(pane->GetContentOffset(), 0.0f);
        EXPECT_LE(pane->GetContentOffset(), previous);
        previous = pane->GetContentOffset();
        // Tried after the first update, while the content is still out of range and the spring is
        // running.
        if (updates == 0)
            EXPECT_FALSE(pane->OnTouchBegin(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)));
    }
    EXPECT_EQ(pane->GetContentOffset(), 0.0f);
    // More than ten steps show that the content glides back and does not jump.
    EXPECT_GT(updates, 10);
    pane->Update(); // back in range: the spring ends
    EXPECT_FALSE(pane->IsSpringing());
    EXPECT_TRUE(pane->OnTouchBegin(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)));
}

TEST(ScrollPane, ShortContentSpringsHomeAndKeepsTheBarHidden)
{
    // 200 units of content fit inside the 400-unit view, so there is nothing to scroll to: the bar
    // stays hidden, and even a drag in the usual direction must end at 0.
    SharedPtr<ScrollPane> pane = MakePane(200.0f);
    EXPECT_FALSE(pane->GetScrollBar()->IsVisible());
    Drag(*pane, 300.0f, 200.0f);
    pane->OnTouchEnd(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), false);
    for (int i = 0; i < 300; ++i)
        pane->Update();
    EXPECT_NEAR(pane->GetContentOffset(), 0.0f, 1e-3);
}

TEST(ScrollPane, TakesOverTouchesThatMoveMoreThanFifteenAlongItsAxis)
{
    SharedPtr<ScrollPane> pane = MakePane(1000.0f);
    // The three cases are 10 along the axis, which is too little, 40 across it, which does not
    // count, and 16 along it, which is just enough.
    EXPECT_FALSE(pane->InterceptsTouch(Vec2(50.0f, 50.0f), Vec2(50.0f, 60.0f)));
    EXPECT_FALSE(pane->InterceptsTouch(Vec2(50.0f, 50.0f), Vec2(90.0f, 50.0f)));
    EXPECT_TRUE(pane->InterceptsTouch(Vec2(50.0f, 50.0f), Vec2(50.0f, 66.0f)));
}

TEST(ScrollPane, BarFadesAfterTheContentStops)
{
    SharedPtr<ScrollPane> pane = MakePane(1000.0f);
    Drag(*pane, 300.0f, 250.0f);
    pane->OnTouchEnd(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), false);
    int updates = 0;
    // The bar may fade only once the coasting has ended, so the number of updates is left open;
    // the limit merely keeps a bar that never fades from hanging the test.
    while (pane->GetBarAlpha() > 0.0f && updates < 1000) {
        pane->Update();
        ++updates;
    }
    EXPECT_EQ(pane->GetBarAlpha(), 0.0f);
    EXPECT_LT(updates, 1000);
}

TEST(ScrollPane, ListsWidgetsOnTheContentNode)
{
    SharedPtr<ScrollPane> pane = MakePane(1000.0f);
    EXPECT_EQ(pane->GetWidgetCount(), 2u); // AddWidget lists a pane's widget twice
    EXPECT_EQ(pane->GetContent()->GetChildCount(), 1u);
    EXPECT_NE(pane->FindWidget("row"), nullptr);
    // The view runs from y 100 to 500 in the same coordinates as the point, so 150 is inside and
    // 550 is below it.
    EXPECT_TRUE(pane->IsPointInView(Vec2(10.0f, 150.0f)));
    EXPECT_FALSE(pane->IsPointInView(Vec2(10.0f, 550.0f)));
}

TEST(ScrollPane, PickingFindsNothingOfThePaneOutsideItsView)
{
    SharedPtr<Kelvane::Engine::Node> root(new Kelvane::Engine::Node());
    SharedPtr<ScrollPane> pane = MakePane(1000.0f);
    root->AddChild(pane.Get());
    auto picked = [&](const Vec2& _point) {
        // A new test for each point, so results from one pick cannot answer for the next.
        Kelvane::Engine::PickingTest2d test(_point);
        test.Pick(root.Get());
        bool row = false;
        for (const auto& result : test.GetResults())
            row = row || result.node->GetName() == "row";
        return row;
    };
    // The row starts at the view's top of 100 and reaches 1100, so both points lie on it. Only the
    // view's lower edge at 500 separates them.
    EXPECT_TRUE(picked(Vec2(150.0f, 450.0f)));
    EXPECT_FALSE(picked(Vec2(150.0f, 550.0f))) << "the row reaches there, but the view does not";
}
