/*
 * Drives the Hud singleton as a screen router over a real window and checks which screens and
 * popups are shown, set aside and in front after each request. The fixture resets the router
 * around each test, because the singleton outlives them, and starts it on one full screen.
 * Requests made during a transition are refused, so tests step a fake clock until the window
 * settles before asking for the next change. One test adds a request service and a purchase
 * component to see them pause and resume with the current screen. The closing test needs no
 * router: it constructs game screens and checks their class descriptors and ids.
 */
#include "crosslane/HttpRequestService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Scenegraph/tests/FakeClock.h"
#include "source/game/GameScreen.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/InAppPurchase/InAppPurchase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// The id is a template argument, so the derived classes need no constructor arguments and
// ShowPopup can be called without any. GetCurrentScreenId then tells them apart: 28 means PopupC
// is in front.
template <int32_t Id>
class TestScreen : public Engine::Screen {
public:
    TestScreen() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(Id)); }
};

// The semicolon after the class body is part of the macro, so its uses carry none. Each screen is
// a class of its own, not an alias, because the tests compare the class names that the router
// lists.
#define TEST_SCREEN(_name, _id) \
    class _name : public TestScreen<_id> { \
        KELVANE_CLASS(_name, Screen) \
    };
TEST_SCREEN(BaseScreen, 0)
TEST_SCREEN(PopupA, 20)
TEST_SCREEN(PopupB, 21)
TEST_SCREEN(PopupC, 28)
TEST_SCREEN(PopupD, 8)
TEST_SCREEN(TabMenu, 37)
TEST_SCREEN(WorldMap, 13)
TEST_SCREEN(LevelScreen, 15)

class ArgumentPopup : public TestScreen<35> {
    KELVANE_CLASS(ArgumentPopup, Screen)

public:
    explicit ArgumentPopup(int32_t _argument) : argument(_argument) {}
    // Kept so that a test can tell which request built the instance it was handed.
    int32_t argument;
};

// A popup whose layout file is not there; back closes it as its button would.
class MissingLayoutPopup : public GUIScreen {
    KELVANE_CLASS(MissingLayoutPopup, GUIScreen)

public:
    MissingLayoutPopup() : GUIScreen("screen_not_there.json", 28, 0, 640, 960, 1, 0, 0) { SetOpenSound(kSoundNone); }
    void OnBack(const Engine::String& /*_source*/) override { Hud::GetInstance().PopScreen(true); }
};

// Receives the end of a request. It ignores the response, so a failed request counts as answered
// too. The request holds a pointer to this object, which must therefore outlive the callback.
struct Answer {
    void OnFinished(Crosslane_Legacy::HttpRequestService::RequestHandle, const Crosslane_Legacy::HttpRequestService::Response&)
    {
        answered = true;
    }
    bool answered = false;
};

struct RouterApplication : Engine::Application {
    RouterApplication() : Application("router test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

using Names = std::vector<Engine::String>;

// The router over a real window, started on a plain full screen.
class HudRouterTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the window exists before the first
    // screen is shown. EXPECT is used because the fatal ASSERT macros return from the function and
    // cannot be used in a constructor.
    HudRouterTest()
    {
        Hud::GetInstance().Reset();
        EXPECT_NE(hud.ShowScreen<BaseScreen>(), nullptr);
        Settle();
    }
    // The body runs before the members are destroyed, so Reset still finds the window and the
    // clock alive.
    ~HudRouterTest() override { Hud::GetInstance().Reset(); }

    void Settle()
    {
        // Stops as soon as the transition ends and gives up after 200 frames of 16 ms, 3.2 s on
        // the fake clock. The assertion below leaves only this function, so a test that fails here
        // records it and carries on.
        for (int frame = 0; frame < 200 && window.IsTransitioning(); ++frame) {
            clock.Step(16);
            window.Update();
        }
        ASSERT_FALSE(window.IsTransitioning());
    }
    // The router's front screen, and the window agrees.
    Engine::Screen* Front()
    {
        EXPECT_EQ(window.GetTopScreen(), hud.GetTopScreen());
        EXPECT_EQ(hud.GetCurrentScreen(), hud.GetTopScreen());
        return hud.GetTopScreen();
    }
    Engine::Screen* Pop()
    {
        // PopScreen returns the screen that comes to the front, not the one that closed, and null
        // when nothing could be closed.
        Engine::Screen* front = hud.PopScreen(true);
        Settle();
        return front;
    }
    template <typename T>
    T* Popup(int32_t _queueMode, bool _keepOpen)
    {
        // Settling before returning lets the caller make its next request at once; without it that
        // request would fall into the transition and return null.
        T* popup = hud.ShowPopup<T>(_queueMode, _keepOpen, true, true, false);
        Settle();
        return popup;
    }

    Engine::Testing::FakeClock clock;
    Engine::Window window;
    Hud& hud = Hud::GetInstance();
};

TEST_F(HudRouterTest, QueueModeOneSetsTheOpenPopupsAsideAndTheyComeBackLowestFirst)
{
    auto* a = Popup<PopupA>(0, false);
    // With keepOpen true PopupA stays open beneath PopupB, so the mode 1 request below has two
    // popups to set aside.
    auto* b = Popup<PopupB>(0, true);
    EXPECT_EQ(hud.GetShownNames(), (Names{"BaseScreen", "PopupA", "PopupB"}));
    auto* c = Popup<PopupC>(1, false);
    EXPECT_EQ(hud.GetShownNames(), (Names{"BaseScreen", "PopupC"}));
    EXPECT_EQ(Front(), c);
    EXPECT_EQ(hud.GetCurrentScreenId(), 28);

    // Closing PopupC brings back PopupA, the lower of the two, by itself. PopupB follows only when
    // PopupA closes, and the base screen is reached once the list is empty.
    EXPECT_EQ(Pop(), a);
    EXPECT_EQ(Front(), a);
    EXPECT_EQ(hud.GetCurrentScreenId(), 20);
    EXPECT_EQ(Pop(), b);
    EXPECT_EQ(Front(), b);
    Engine::Screen* base = Pop();
    EXPECT_EQ(Front(), base);
    EXPECT_EQ(hud.GetShownNames(), Names{"BaseScreen"});
    EXPECT_TRUE(hud.GetSetAsideNames().empty());
    // The last full screen stays.
    EXPECT_EQ(hud.PopScreen(true), nullptr);
    EXPECT_EQ(Front(), base);
}

TEST_F(HudRouterTest, KeepOpenStaysInFrontAndModesZeroAndTwoTreatTheSetAsideListApart)
{
    Popup<PopupA>(0, false);
    Popup<PopupC>(1, false);
    EXPECT_EQ(hud.GetSetAsideNames(), Names{"PopupA"});
    // Mode 2 closes the open popup and keeps what is set aside.
    auto* d = Popup<PopupD>(2, false);
    EXPECT_EQ(hud.GetShownNames(), (Names{"BaseScreen", "PopupD"}));
    EXPECT_EQ(hud.GetSetAsideNames(), Names{"PopupA"});
    // Mode 0 with keepOpen stays in front of the open one and forgets the set-aside list.
    auto* b = Popup<PopupB>(0, true);
    EXPECT_EQ(hud.GetShownNames(), (Names{"BaseScreen", "PopupD", "PopupB"}));
    EXPECT_TRUE(hud.GetSetAsideNames().empty());
    EXPECT_EQ(Front(), b);
    // PopupD was still open beneath, so it is next. PopupA does not return, because the mode 0
    // request emptied the set-aside list.
    EXPECT_EQ(Pop(), d);
    EXPECT_EQ(Front(), d);
    // Asking for the front popup again starts no transition.
    EXPECT_EQ(hud.ShowPopup<PopupD>(0, false, true, true, false), d);
    EXPECT_FALSE(window.IsTransitioning());
}

TEST_F(HudRouterTest, APopupOpenBehindAnotherShownKeepingThePopupsComesToTheFrontOnce)
{
    auto* a = Popup<PopupA>(0, false);
    Popup<PopupB>(0, true);
    Popup<PopupC>(0, true);
    // PopupA is the lowest of three open popups. The request returns the existing object and
    // closes the two above it, so the list names it once.
    EXPECT_EQ(Popup<PopupA>(0, true), a);
    EXPECT_EQ(hud.GetShownNames(), (Names{"BaseScreen", "PopupA"}));
    EXPECT_EQ(Front(), a);
    EXPECT_EQ(hud.GetCurrentScreenId(), 20);
    // Queue mode 1 sets those above it aside, to come back when it closes.
    Popup<PopupB>(0, true);
    EXPECT_EQ(Popup<PopupA>(1, true), a);
    EXPECT_EQ(hud.GetSetAsideNames(), Names{"PopupB"});
    // PopupA is closing here, so the screen returned is the PopupB that was set aside.
    EXPECT_NE(Pop(), a);
    EXPECT_EQ(hud.GetShownNames(), (Names{"BaseScreen", "PopupB"}));
    Engine::Screen* base = Pop();
    EXPECT_EQ(Front(), base);
}

TEST_F(HudRouterTest, ASetAsidePopupShownAgainIsNotSetAsideTwice)
{
    auto* a = Popup<PopupA>(0, false);
    Popup<PopupB>(1, false);
    EXPECT_EQ(hud.GetSetAsideNames(), Names{"PopupA"});
    // Mode 2 closes PopupB and shows PopupA, which was waiting. It has to leave the waiting list
    // at that moment, or the next mode 1 request would list it twice and it would come back twice.
    Popup<PopupA>(2, false);
    EXPECT_TRUE(hud.GetSetAsideNames().empty()) << "shown, it no longer waits";
    Popup<PopupC>(1, false);
    EXPECT_EQ(hud.GetSetAsideNames(), Names{"PopupA"});
    // The pointer matches the first PopupA, so showing it again reused the waiting object.
    EXPECT_EQ(Pop(), a);
    Engine::Screen* base = Pop();
    EXPECT_EQ(hud.GetShownNames(), Names{"BaseScreen"});
    EXPECT_EQ(Front(), base);
}

TEST_F(HudRouterTest, TheMapClosesEveryPopupForgetsTheSetAsideOnesAndRefreshesMessagesOnce)
{
    Popup<PopupA>(0, false);
    Popup<PopupB>(1, false);
    // The capture spans the ShowScreen call alone, so output from the frames run by Settle is not
    // counted.
    testing::internal::CaptureStderr();
    auto* map = hud.ShowScreen<WorldMap>(0, false, false, true, false);
    const std::string log = testing::internal::GetCapturedStderr();
    Settle();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(hud.GetShownNames(), (Names{"BaseScreen", "WorldMap"}));
    EXPECT_TRUE(hud.GetSetAsideNames().empty());
    EXPECT_EQ(Front(), map);
    EXPECT_EQ(hud.GetCurrentScreenId(), ScreenId::kMap);
    EXPECT_EQ(hud.GetForcedMessageRefreshCount(), 1u);
    size_t lines = 0;
    // Each search starts one character past the last match, so every occurrence is counted and the
    // loop ends at npos.
    for (size_t at = log.find("Screen: "); at != std::string::npos; at = log.find("Screen: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    // Back to the screen below; closing logs nothing and refreshes nothing.
    EXPECT_EQ(Pop(), window.GetTopFullScreen());
    EXPECT_EQ(hud.GetForcedMessageRefreshCount(), 1u);
}

TEST_F(HudRouterTest, PopupsShownByNameAreOnePerArgumentAndRequestsDuringATransitionAreRefused)
{
    auto* zero = hud.ShowScreenByName<ArgumentPopup>(0);
    // Without this the second request would arrive during the first popup's transition and be
    // refused.
    Settle();
    auto* one = hud.ShowScreenByName<ArgumentPopup>(1);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_NE(zero, one);
    EXPECT_EQ(one->argument, 1);
    Settle();
    // Argument 0 finds the popup already open for it, although the one for argument 1 is in front.
    // There is no Settle afterwards on purpose: the checks below need this transition still
    // running.
    EXPECT_EQ(hud.ShowScreenByName<ArgumentPopup>(0), zero);

    // The popup slides in: nothing is shown, queued or closed until it has.
    ASSERT_TRUE(window.IsTransitioning());
    const Names shown = hud.GetShownNames();
    EXPECT_EQ(hud.ShowScreenByName<ArgumentPopup>(1), nullptr);
    EXPECT_EQ(hud.ShowPopup<PopupA>(1, false, true, true, false), nullptr);
    EXPECT_EQ(hud.ShowScreen<WorldMap>(), nullptr);
    EXPECT_EQ(hud.PopScreen(true), nullptr);
    EXPECT_EQ(hud.GetShownNames(), shown);
    EXPECT_TRUE(hud.GetSetAsideNames().empty());
    Settle();
    EXPECT_EQ(Front(), zero);
}

TEST_F(HudRouterTest, TheLevelScreenStopsTheRequestQueueAndThePurchaseUpdateAndAnyOtherStartsThem)
{
    RouterApplication application;
    auto* purchases = new InAppPurchase();
    application.AddComponent(purchases);
    auto* requests = new Crosslane_Legacy::HttpRequestService(2);
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(requests);
    // A queued request neither starts nor completes while a level plays.
    Answer answer;
    Crosslane_Legacy::HttpRequestService::Request request;
    request.url = "http://127.0.0.1:9/";
    // The URL names the local machine, so no outside host takes part. Whether the request succeeds
    // does not matter, since Answer notes any completion.
    requests->Send(request, {&answer, &Answer::OnFinished});

    hud.ShowScreen<LevelScreen>();
    Settle();
    EXPECT_FALSE(purchases->IsUpdateEnabled());
    // The service is updated with real sleeps, at least 100 ms in total, to give the request a
    // fair chance to complete if the level did not hold it back.
    for (int frame = 0; frame < 20; ++frame) {
        requests->update(16.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(answer.answered);

    // A popup over the level becomes the current screen, so updates resume even though the level
    // is still open beneath it.
    hud.ShowPopup<PopupA>();
    Settle();
    EXPECT_TRUE(purchases->IsUpdateEnabled());
    hud.PopScreen(true);
    Settle();
    EXPECT_FALSE(purchases->IsUpdateEnabled()) << "the level is current again";
    hud.PopScreen(true);
    Settle();
    EXPECT_TRUE(purchases->IsUpdateEnabled());
    // Waits for up to 400 rounds of at least 5 ms, about two seconds or more, and leaves as soon
    // as the answer arrives.
    for (int frame = 0; frame < 400 && !answer.answered; ++frame) {
        requests->update(16.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(answer.answered);
    // The service manager is a singleton, so it is taken down here to keep this service out of
    // later tests, and while the answer object still exists.
    Crosslane_Legacy::ServiceManager::DestroyInstance();
}

TEST_F(HudRouterTest, APopupWithoutItsLayoutIsLoggedShowsEmptyAndStillClosesByBack)
{
    testing::internal::CaptureStderr();
    auto* popup = Popup<MissingLayoutPopup>(0, false);
    // Runs five more frames inside the capture, so messages written after the popup has settled
    // are caught as well.
    for (int frame = 0; frame < 5; ++frame) {
        clock.Step(16);
        window.Update();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(log.find("screen_not_there.json"), std::string::npos) << log;
    EXPECT_FALSE(popup->IsLayoutBound());
    EXPECT_EQ(Front(), popup);
    // Back reaches the popup's OnBack, which pops it through the router; a missing layout must not
    // leave the player stuck behind it.
    EXPECT_TRUE(popup->HandleBack());
    Settle();
    EXPECT_EQ(hud.GetShownNames(), Names{"BaseScreen"});
    EXPECT_EQ(Front(), window.GetTopFullScreen());
}

TEST_F(HudRouterTest, TheTabMenuClosesToTheLeft)
{
    auto* tabs = Popup<TabMenu>(0, false);
    hud.PopScreen(true);
    // One frame is enough to read the direction: a negative position is to the left, a positive
    // one to the right. It is read while the popup is still sliding out.
    clock.Step(16);
    window.Update();
    EXPECT_LT(tabs->GetTransitionPosition(), 0.0f);
    Settle();
    auto* a = Popup<PopupA>(0, false);
    hud.PopScreen(true);
    clock.Step(16);
    window.Update();
    EXPECT_GT(a->GetTransitionPosition(), 0.0f);
}

TEST(ScreenSkeletonTest, EveryScreenNamesItsClassReachesTheBasesAndCarriesItsId)
{
    struct Case {
        // The shared pointer owns the screen, so each one is released with the table. The screens
        // are constructed but not shown.
        Engine::SharedPtr<Engine::Screen> screen;
        const char* name;
        int32_t id;
        bool gui;
    };
    const Case cases[] = {
        {Engine::SharedPtr<Engine::Screen>(new GameScreen()), "GameScreen", 15, false},
        {Engine::SharedPtr<Engine::Screen>(new NoAdvertsAvailable()), "NoAdvertsAvailable", 28, true},
        {Engine::SharedPtr<Engine::Screen>(new ContinueGameScreenBase(0)), "ContinueGameScreenBase", 40, true},
        {Engine::SharedPtr<Engine::Screen>(new SummaryScreenWin(0)), "SummaryScreenWin", 26, true},
        // No id of its own: its base's.
        {Engine::SharedPtr<Engine::Screen>(new GeneralLoseScreen(0)), "GeneralLoseScreen", 27, true},
    };
    for (const Case& test : cases) {
        const Engine::Class* descriptor = test.screen->GetClass();
        EXPECT_EQ(descriptor->GetName(), test.name);
        EXPECT_EQ(int32_t(test.screen->GetKind()), test.id) << test.name;
        // Checked for equality, not just truth, so GameScreen must also prove that it does not
        // derive from GUIScreen.
        EXPECT_EQ(descriptor->IsA(GUIScreen::StaticClass()), test.gui) << test.name;
        for (const Engine::Class* base :
             {Engine::Screen::StaticClass(), Engine::Node::StaticClass(), Engine::Object::StaticClass()})
            EXPECT_TRUE(descriptor->IsA(base)) << test.name << " " << base->GetName().CStr();
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
