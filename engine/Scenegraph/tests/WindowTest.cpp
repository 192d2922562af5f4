/*
 * Runs a whole window through pushes, pops, popups and touches. A test gets its screens from the
 * window's cache, pushes them, and calls Settle to step the fake clock until no transition is
 * left, because touches are refused while screens move. Probes placed on a screen write what
 * reaches them into m_log, which is compared as a whole list, so an unexpected extra call fails a
 * test just as a missing one does.
 */
#include "engine/Core/EventChannel.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Scenegraph/tests/FakeClock.h"
#include "engine/Scenegraph/tests/Probe.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

using Testing::Probe;
using Log = std::vector<std::string>;

class MenuScreen : public Screen {
    KELVANE_CLASS(MenuScreen, Screen)
public:
    MenuScreen() : Screen(100, 100, 1, 0, 0, false) {}
    // Takes the argument that GetScreen passes on, so that screens of one class can be told apart
    // by variant; the default constructor leaves it at -1.
    explicit MenuScreen(int32_t _variant) : MenuScreen() { variant = _variant; }
    int32_t variant = -1;
};

// The window caches screens by class, so having several at once takes a class for each of them.
class OtherScreen : public Screen {
    KELVANE_CLASS(OtherScreen, Screen)
public:
    OtherScreen() : Screen(100, 100, 1, 0, 0, false) {}
};

class AskPopup : public Screen {
    KELVANE_CLASS(AskPopup, Screen)
public:
    AskPopup() : Screen(100, 100, 1, 0, 0, false) {}
};

class InfoPopup : public Screen {
    KELVANE_CLASS(InfoPopup, Screen)
public:
    InfoPopup() : Screen(100, 100, 1, 0, 0, false) {}
};

class BannerOverlay : public Screen {
    KELVANE_CLASS(BannerOverlay, Screen)
public:
    BannerOverlay() : Screen(100, 100, 1, 0, 0, false) {}
    // Puts the screen on the overlay stack, above the top node and apart from the other popups.
    bool IsOverlay() override { return true; }
};

class WindowTest : public ::testing::Test {
public:
    // Public because a test body is a derived class, and C++ does not let it form
    // &WindowTest::Finished from a protected member.
    void Finished() { ++m_finished; }

protected:
    void Settle()
    {
        // At 16 ms a frame this gives up after 1600 ms, so a stuck transition shows up in the
        // checks that follow and does not hang the run.
        for (int i = 0; i < 100 && m_window.IsTransitioning(); ++i)
            Frame();
    }
    void Frame()
    {
        // The clock moves first so that the update sees 16 ms of progress.
        m_clock.Step(16);
        m_window.Update();
    }
    // A probe with a 20 x 20 box at that place on the screen.
    Probe* AddProbe(Node& _parent, const char* _name, float _x, float _y)
    {
        auto* probe = new Probe(_name, m_log);
        probe->SetPosition(Vec2(_x, _y));
        probe->SetSize(Vec2(20, 20));
        // Takes touches unless the test switches it off afterwards.
        probe->takesTouch = true;
        _parent.AddChild(probe);
        return probe;
    }

    Testing::FakeClock m_clock;
    // Declared before the window, and so destroyed after it: probes still in the tree write to the
    // log as they are destroyed.
    Log m_log;
    Window m_window;
    int m_finished = 0;
};

TEST_F(WindowTest, PushSlidesTheNewScreenInAndTheOldOneOut)
{
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    OtherScreen* other = m_window.GetScreen<OtherScreen>();
    m_window.PushScreen(menu, false, true, true);
    Settle();
    EXPECT_TRUE(menu->HasFocus());

    // Connected after the first push has settled, so that push is not counted.
    m_window.OnTransitionsFinished.Connect({this, &WindowTest::Finished});
    m_window.PushScreen(menu, false, true, true); // already on top: nothing
    EXPECT_FALSE(m_window.IsTransitioning());
    m_window.PushScreen(other, false, true, true);
    EXPECT_EQ(other->GetTransitionPosition(), 1.0f);
    Frame();
    EXPECT_LT(menu->GetTransitionPosition(), 0.0f);
    Settle();
    // Two screens moved, but the signal came once, for the run of transitions as a whole.
    EXPECT_EQ(m_finished, 1);
    EXPECT_TRUE(other->HasFocus());
    EXPECT_EQ(menu->GetParent(), nullptr); // slid out, still cached
    EXPECT_EQ(m_window.GetTopFullScreen(), other);

    // Popping brings the menu back beneath everything else, from the left.
    EXPECT_EQ(m_window.PopScreen(true, true, true), menu);
    // The reverse of the push: the menu starts one width to the left, where it had gone.
    EXPECT_EQ(menu->GetTransitionPosition(), -1.0f);
    EXPECT_EQ(m_window.GetRoot().GetFirstChild(), menu);
    Settle();
    EXPECT_EQ(other->GetParent(), nullptr);
    EXPECT_EQ(m_finished, 2);
}

TEST_F(WindowTest, ScreensAreCachedOncePerClassAndVariant)
{
    EXPECT_EQ(m_window.GetScreen<MenuScreen>(), m_window.GetScreen<MenuScreen>());
    MenuScreen* seven = m_window.GetScreen<MenuScreen>(7);
    MenuScreen* eight = m_window.GetScreen<MenuScreen>(8);
    EXPECT_NE(seven, eight);
    EXPECT_EQ(seven->variant, 7);
    EXPECT_EQ(m_window.GetScreen<MenuScreen>(7), seven);
    // The screen made without an argument is a third instance, separate from 7 and 8.
    EXPECT_NE(m_window.GetScreen<MenuScreen>(), seven);
}

TEST_F(WindowTest, TouchGoesToTheTopmostNodeThatTakesIt)
{
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    m_window.PushScreen(menu, false, true, true);
    Settle();
    Probe* below = AddProbe(*menu, "below", 50, 50);
    Probe* above = AddProbe(*menu, "above", 55, 55);
    // The upper probe is asked first and declines, so the touch goes on to the one below.
    above->takesTouch = false;
    m_window.OnTouchBegan(Vec2(57, 57));
    EXPECT_EQ(m_window.GetTouchOwner(), below);
    m_window.OnTouchMoved(Vec2(60, 57));
    m_window.OnTouchEnded(Vec2(61, 57));
    // Points are local to the probe called: 57 - 55 = 2 for the upper one, 57 - 50 = 7 for the
    // lower. The owner keeps getting moves in its own space, so 60 gives 10.
    EXPECT_EQ(m_log, (Log{"begin above 2,2", "begin below 7,7", "move below 10,7", "end below"}));
    EXPECT_EQ(m_window.GetTouchOwner(), nullptr);

    m_log.clear();
    m_window.OnTouchBegan(Vec2(300, 300)); // nobody there
    m_window.OnTouchMoved(Vec2(301, 300));
    m_window.OnTouchEnded(Vec2(302, 300));
    EXPECT_TRUE(m_log.empty());
}

TEST_F(WindowTest, DestroyedOwnerIsForgottenAndGetsNoCalls)
{
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    m_window.PushScreen(menu, false, true, true);
    Settle();
    Probe* button = AddProbe(*menu, "button", 50, 50);
    m_window.OnTouchBegan(Vec2(50, 50));
    ASSERT_EQ(m_window.GetTouchOwner(), button);
    // The tree held the last reference, so the probe is destroyed here and the pointer must not be
    // used again.
    button->RemoveFromParent();
    EXPECT_EQ(m_window.GetTouchOwner(), nullptr);
    m_window.OnTouchMoved(Vec2(51, 50));
    m_window.OnTouchEnded(Vec2(52, 50));
    EXPECT_EQ(m_log, (Log{"begin button 0,0", "~button"}));
}

TEST_F(WindowTest, OwnerThatEndsItselfDuringAMoveIsNotCalledAgain)
{
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    m_window.PushScreen(menu, false, true, true);
    Settle();
    Probe* pane = AddProbe(*menu, "pane", 50, 50);
    pane->intercepts = true;
    Probe* button = AddProbe(*pane, "button", 0, 0);
    // The probe takes itself out of the tree in the middle of the window's call to it.
    button->onMove = [button] { button->RemoveFromParent(); };
    m_window.OnTouchBegan(Vec2(50, 50));
    m_window.OnTouchMoved(Vec2(51, 50));
    EXPECT_EQ(m_window.GetTouchOwner(), nullptr);
    // The pane was ready to intercept, yet no "begin pane" follows: once the owner is gone, the
    // touch is not passed on.
    EXPECT_EQ(m_log, (Log{"begin button 0,0", "move button 1,0", "~button"}));
}

TEST_F(WindowTest, InterceptingAncestorStealsTheTouchDuringAMove)
{
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    m_window.PushScreen(menu, false, true, true);
    Settle();
    Probe* pane = AddProbe(*menu, "pane", 50, 50);
    Probe* button = AddProbe(*pane, "button", 0, 0);
    m_window.OnTouchBegan(Vec2(50, 50));
    ASSERT_EQ(m_window.GetTouchOwner(), button);
    // Set only after the button owns the touch, so the takeover has to happen during the move.
    pane->intercepts = true;
    m_window.OnTouchMoved(Vec2(52, 50));
    EXPECT_EQ(m_window.GetTouchOwner(), pane);
    m_window.OnTouchEnded(Vec2(53, 50));
    // The button still receives the move; then the pane begins at 52 - 50 = 2, and last the
    // button's touch is ended as cancelled, with NaN for its point. The later end goes to the pane
    // alone.
    EXPECT_EQ(m_log, (Log{"begin button 0,0", "move button 2,0", "begin pane 2,0", "end button cancelled nan",
                          "end pane"}));
}

TEST_F(WindowTest, TransitionsAndResignationBlockTouchesAndDropTheOwner)
{
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    m_window.PushScreen(menu, false, true, true);
    Settle();
    AddProbe(*menu, "button", 50, 50);
    m_window.OnTouchBegan(Vec2(50, 50));
    // Starts a transition while the button owns the touch; the next move drops the owner without
    // an end call.
    m_window.PushPopup(m_window.GetScreen<AskPopup>(), false, true, true);
    m_window.OnTouchMoved(Vec2(51, 50));
    EXPECT_EQ(m_window.GetTouchOwner(), nullptr);
    // Comes while the popup is still sliding in, so it is ignored.
    m_window.OnTouchBegan(Vec2(50, 50));
    Settle();
    WillResignActiveChannel.Fire();
    m_window.OnTouchBegan(Vec2(50, 50));
    DidBecomeActiveChannel.Fire();
    // The frames run by Settle log updates that say nothing about touches.
    std::erase(m_log, "update button");
    EXPECT_EQ(m_log, (Log{"begin button 0,0"}));
}

// A driver that presses once a screen looks still reads these lines to know touches are taken.
TEST_F(WindowTest, TheFirstTransitionStartingAndTheLastEndingAreLoggedOnce)
{
    const auto count = [](const std::string& _text, const char* _line) {
        // The search resumes one character after each match until nothing more is found.
        size_t found = 0;
        for (size_t at = _text.find(_line); at != std::string::npos; at = _text.find(_line, at + 1))
            ++found;
        return found;
    };
    testing::internal::CaptureStderr();
    m_window.PushScreen(m_window.GetScreen<MenuScreen>(), false, true, true);
    Frame();
    // A popup that comes while the screen still slides joins its run of transitions.
    m_window.PushPopup(m_window.GetScreen<AskPopup>(), false, true, true);
    // Shows that the popup really came during the slide. Had the first run already ended, the
    // popup would have started a run of its own and the counts would be 3.
    const bool movingWhenTheSecondCame = m_window.IsTransitioning();
    Settle();
    m_window.PopPopup(false, false, true, true);
    Settle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(movingWhenTheSecondCame);
    // One run for the screen together with the popup, one for closing the popup.
    EXPECT_EQ(count(log, Window::kTransitionStartedLine), 2u) << log;
    EXPECT_EQ(count(log, Window::kTransitionsFinishedLine), 2u) << log;
    EXPECT_LT(log.find(Window::kTransitionStartedLine), log.find(Window::kTransitionsFinishedLine)) << log;
    // The last line logged has to be a finish, or a reader of the log would still be waiting for
    // touches to be taken.
    EXPECT_GT(log.rfind(Window::kTransitionsFinishedLine), log.rfind(Window::kTransitionStartedLine)) << log;
}

TEST_F(WindowTest, TouchesSwitchedOffAndOnAreLoggedAtEachChangeOnly)
{
    testing::internal::CaptureStderr();
    // Input is on from the start, so this call changes nothing and logs nothing, as does the
    // second switch-off.
    m_window.SetInputEnabled(true);
    m_window.SetInputEnabled(false);
    m_window.SetInputEnabled(false);
    EXPECT_FALSE(m_window.CanHandleInput());
    m_window.SetInputEnabled(true);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t off = log.find(Window::kInputOffLine);
    ASSERT_NE(off, std::string::npos) << log;
    // Searching on from just behind the first match shows that switching off twice left one line.
    EXPECT_EQ(log.find(Window::kInputOffLine, off + 1), std::string::npos) << log;
    EXPECT_EQ(log.find(Window::kInputOnLine), log.rfind(Window::kInputOnLine)) << log;
    EXPECT_GT(log.find(Window::kInputOnLine), off) << "switched on only after it went off: " << log;
    EXPECT_TRUE(m_window.CanHandleInput());
}

TEST_F(WindowTest, PopupModesCloseQueueOrRefuse)
{
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    m_window.PushScreen(menu, false, true, true);
    Settle();
    AskPopup* ask = m_window.GetScreen<AskPopup>();
    InfoPopup* info = m_window.GetScreen<InfoPopup>();
    EXPECT_EQ(m_window.ShowPopup(ask, false, 0, true, true, 0.0f), ask);
    // Focus leaves the menu as soon as the popup is shown, before the transition ends.
    EXPECT_FALSE(menu->HasFocus());
    Settle();
    // Mode 3 refuses while another popup is up: null comes back and the shown popup stays on top.
    EXPECT_EQ(m_window.ShowPopup(info, false, 3, true, true, 0.0f), nullptr);
    EXPECT_EQ(m_window.GetTopScreen(), ask);

    // Mode 1 queues the shown popup; closing the new one with show next brings it back.
    EXPECT_EQ(m_window.ShowPopup(info, false, 1, true, true, 0.0f), info);
    Settle();
    EXPECT_EQ(m_window.GetTopScreen(), info);
    // With show next set, the popup returned is the queued one, not the screen beneath.
    EXPECT_EQ(m_window.PopPopup(false, true, true, true), ask);
    Settle();
    EXPECT_EQ(m_window.GetTopScreen(), ask);
    // With no popup left in the queue, closing the top one gives back the menu.
    EXPECT_EQ(m_window.PopTop(false), menu);
    Settle();
    EXPECT_EQ(m_window.GetTopScreen(), menu);
}

TEST_F(WindowTest, TopNodeStaysAboveLaterScreensAndOverlaysAboveIt)
{
    auto* hud = new Node();
    m_window.SetTopNode(hud);
    BannerOverlay* banner = m_window.GetScreen<BannerOverlay>();
    // Pushed before the menu and the popup, the banner still ends up above them and above the top
    // node.
    m_window.PushPopup(banner, false, true, true);
    MenuScreen* menu = m_window.GetScreen<MenuScreen>();
    m_window.PushScreen(menu, false, true, true);
    m_window.PushPopup(m_window.GetScreen<AskPopup>(), false, true, true);
    Node& root = m_window.GetRoot();
    // From the bottom: menu, popup, top node, banner, presentation layer. Nothing has settled, but
    // screens join the tree when they are pushed.
    ASSERT_EQ(root.GetChildCount(), 5u);
    EXPECT_EQ(root.GetChildAt(0), menu);
    EXPECT_EQ(root.GetChildAt(2), hud);
    EXPECT_EQ(root.GetChildAt(3), banner);
    EXPECT_EQ(root.GetChildAt(4), &m_window.GetPresentationLayer()) << "what is presented stays above all";
    EXPECT_EQ(m_window.GetTopScreen(), m_window.GetScreen<AskPopup>()); // overlays are on a stack of their own
    // Replacing the top node must not put the new one above the presentation layer.
    m_window.SetTopNode(new Node());
    EXPECT_EQ(root.GetChildAt(root.GetChildCount() - 1), &m_window.GetPresentationLayer()) << "a new top node too";
}

TEST_F(WindowTest, SetScreenClosesPopupsAndEmptiesTheQueue)
{
    m_window.PushScreen(m_window.GetScreen<MenuScreen>(), false, true, true);
    Settle();
    m_window.ShowPopup(m_window.GetScreen<AskPopup>(), false, 0, true, true, 0.0f);
    Settle();
    // Mode 1 sends the first popup to the queue, so one popup is shown and one is waiting when the
    // screen is replaced.
    m_window.ShowPopup(m_window.GetScreen<InfoPopup>(), false, 1, true, true, 0.0f);
    Settle();
    OtherScreen* other = m_window.SetScreen<OtherScreen>(false, true, true);
    Settle();
    EXPECT_EQ(m_window.GetTopScreen(), other);
    EXPECT_EQ(m_window.GetRoot().GetChildCount(), 2u) << "the screen and the presentation layer";
    // The queued popup was forgotten: closing nothing brings it back.
    m_window.ShowPopup(m_window.GetScreen<InfoPopup>(), false, 2, true, true, 0.0f);
    Settle();
    // Show next is set here, so a popup left in the queue would be returned in place of the
    // screen.
    EXPECT_EQ(m_window.PopPopup(false, true, true, true), other);
}

} // namespace
} // namespace Kelvane::Engine
