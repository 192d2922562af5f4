/*
 * Drives screen transitions with a fake clock and checks position, fade, focus, backing and
 * removal from the tree. The transition position runs from 1 (one width to the right) through 0
 * (at rest) to -1 (one width to the left), and x is that position times the width of 640. A test
 * sets the start position, starts the transition, then steps the clock before updating the tree,
 * since progress follows the clock.
 */
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Screen.h"
#include "engine/Scenegraph/tests/FakeClock.h"
#include "engine/Scenegraph/tests/Probe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Engine {
namespace {

class TestScreen : public Screen {
public:
    TestScreen() : Screen(640, 960, 1, 0, 0, false) {}
    void OnBack(const String& _source) override { backFrom = _source.CStr(); }
    // Starts as a word so that a test can see whether OnBack ran at all, since the call overwrites
    // it.
    std::string backFrom = "none";
};

class ScreenTest : public ::testing::Test {
protected:
    float X(Screen& _screen) { return _screen.GetTransform()->GetPosition().x; }

    Testing::FakeClock m_clock;
    Node m_root;
};

TEST_F(ScreenTest, ScreenPushedFromTheRightArrivesAfterAbout364Ms)
{
    auto* screen = new TestScreen();
    m_root.AddChild(screen);
    screen->SetTransitionPosition(1.0f);
    screen->StartTransitionIn(false, true, true);
    EXPECT_EQ(screen->GetFadeAlpha(), 0.0f);
    EXPECT_EQ(X(*screen), 640.0f);

    int frames = 0;
    // The limit of 100 frames turns a transition that does not end into a failed expectation
    // instead of a hang.
    while (!screen->IsShown() && frames < 100) {
        m_clock.Step(16);
        m_root.UpdateTree();
        ++frames;
    }
    // At 0.275 of the way per 100 ms the slide takes about 364 ms: 22 frames give 352 ms, 23 give
    // 368.
    EXPECT_EQ(frames, 24); // lands in frame 23 (368 ms), shown one update later
    EXPECT_TRUE(screen->IsTransitionDone());
    EXPECT_EQ(X(*screen), 0.0f);
    EXPECT_EQ(screen->GetFadeAlpha(), 1.0f);
}

TEST_F(ScreenTest, LeavingScreenMovesLinearlyFadesByCosineAndLeavesTheTree)
{
    auto* screen = new TestScreen();
    m_root.AddChild(screen);
    // Keeps the screen alive once the tree lets go of it, because it is still read after its
    // removal.
    const SharedPtr<Node> held(screen);
    screen->GainFocus();
    screen->SetTransitionPosition(0.0f);
    screen->StartTransitionOut(false, true, true);
    m_clock.Step(100); // 0.275 of the way
    m_root.UpdateTree();
    // Gives x = 640 * -0.275 = -176 and an alpha of about 0.825.
    const float c = -0.275f;
    EXPECT_NEAR(X(*screen), 640.0f * c, 1e-3);
    EXPECT_NEAR(screen->GetFadeAlpha(), (1.0f + std::cos(3.14159265f * c)) / 2.0f, 1e-5);
    // 400 ms in total would be 1.1 of the way, so the position is held at -1. The screen stays in
    // the tree until the next update.
    for (int i = 0; i < 3; ++i) {
        m_clock.Step(100);
        m_root.UpdateTree();
    }
    EXPECT_EQ(screen->GetTransitionPosition(), -1.0f);
    EXPECT_EQ(screen->GetParent(), &m_root);
    m_clock.Step(16);
    m_root.UpdateTree();
    EXPECT_EQ(screen->GetParent(), nullptr);
    EXPECT_FALSE(screen->HasFocus());
}

TEST_F(ScreenTest, TransitionWithoutSlideStaysAtRestWhileFading)
{
    auto* screen = new TestScreen();
    m_root.AddChild(screen);
    screen->SetTransitionPosition(1.0f);
    screen->StartTransitionIn(false, false, true);
    m_clock.Step(100);
    m_root.UpdateTree();
    // The transition starts at position 1, yet without a slide x stays 0 and only the alpha
    // changes.
    EXPECT_EQ(X(*screen), 0.0f);
    EXPECT_GT(screen->GetFadeAlpha(), 0.0f);
    EXPECT_LT(screen->GetFadeAlpha(), 1.0f);
}

TEST_F(ScreenTest, BackingDimsAtHalfTheScreensAlphaWhenSwitchedOn)
{
    SetScreenSize(320, 480);
    DrawCallQueue queue;
    DrawCallQueue::SetCurrent(&queue);
    TestScreen screen;
    screen.SetBackingEnabled(true);
    screen.StartTransitionIn(false, false, false);
    EXPECT_EQ(screen.GetBacking(), nullptr); // switch off: no backing

    Screen::s_backingSwitch = 1;
    screen.StartTransitionIn(false, false, false);
    ASSERT_NE(screen.GetBacking(), nullptr);
    screen.Render();
    ASSERT_EQ(queue.GetCount(), 1u);
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(queue[0].colours[0].a, 127);
    // The backing covers the platform's 320 x 480, not the 640 x 960 the screen was built with.
    EXPECT_EQ(queue[0].positions[3].x, 320.0f);
    EXPECT_EQ(queue[0].positions[3].y, 480.0f);

    screen.SetDrawBacking(false);
    screen.Render();
    EXPECT_EQ(queue.GetCount(), 1u);
    // The switch and the current queue are shared by the whole program, and the queue is a local
    // of this test, so both are put back before it ends.
    Screen::s_backingSwitch = 0;
    DrawCallQueue::SetCurrent(nullptr);
    DrawCall::ResetScratch();
}

TEST_F(ScreenTest, ScreenAlphaReplacesANodeAlphaForItsChildren)
{
    std::vector<std::string> log;
    TestScreen screen;
    screen.AddChild(new Testing::Probe("child", log));
    screen.SetAlpha(0.5f);
    screen.Render();
    // The child is drawn at 1, not at the 0.5 set on the screen.
    EXPECT_EQ(log, (std::vector<std::string>{"draw child 1.000000"}));
    EXPECT_EQ(Node::s_drawAlpha, 1.0f);
}

TEST_F(ScreenTest, HandleBackAsksWithTheEmptyText)
{
    TestScreen screen;
    EXPECT_TRUE(screen.HandleBack());
    EXPECT_EQ(screen.backFrom, "");
}

} // namespace
} // namespace Kelvane::Engine
