#include "platform/services/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "tarnel/modules/pf/AlertBox.h"
#include "testsupport/XWindows.h"
#include "testsupport/XvfbDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Kelvane::Platform::AlertView;
using Kelvane::Platform::RunLoop;

struct Recorder : pf::AlertBoxListener {
    void onAlertBoxButton(pf::AlertBox* _box, int32_t _result) override
    {
        boxes.push_back(_box);
        results.push_back(_result);
    }
    std::vector<pf::AlertBox*> boxes;
    std::vector<int32_t> results;
};

TEST(AlertBox, EachButtonSetReportsItsResultForThePressedIndex)
{
    struct Case {
        pf::AlertBox::ButtonType buttons;
        int index;
        int32_t result;
    };
    const Case cases[] = {
        {pf::AlertBox::Ok, 0, 1},
        {pf::AlertBox::OkCancel, 0, 1},
        {pf::AlertBox::OkCancel, 1, 2},
        {pf::AlertBox::AbortRetryIgnore, 0, 3},
        {pf::AlertBox::AbortRetryIgnore, 1, 4},
        {pf::AlertBox::AbortRetryIgnore, 2, 5},
        {pf::AlertBox::YesNo, 0, 6},
        {pf::AlertBox::YesNo, 1, 7},
        {pf::AlertBox::RetryCancel, 0, 4},
        {pf::AlertBox::RetryCancel, 1, 2},
        {pf::AlertBox::Custom, 0, 8},
        {pf::AlertBox::Custom, 2, 10},
        {static_cast<pf::AlertBox::ButtonType>(9), 0, 1},
    };
    for (const Case& c : cases) {
        AlertView::SetScriptedAnswers(std::to_string(c.index));
        Recorder listener;
        pf::AlertBox box;
        box.setCustomButtons({"Buy", "Later", "Never"});
        box.show("Payment Simulator", "Confirm?", c.buttons, &listener);
        EXPECT_TRUE(listener.results.empty()) << "reported before the run loop ran";
        RunLoop::Main().Drain();
        ASSERT_EQ(listener.results, std::vector<int32_t>{c.result}) << c.buttons << "/" << c.index;
        EXPECT_EQ(listener.boxes.front(), &box);
    }
}

TEST(AlertBox, ButtonSetsShowTheirTitlesInOrder)
{
    EXPECT_EQ(pf::AlertBox::buttonTitles(pf::AlertBox::AbortRetryIgnore, {}),
              (std::vector<std::string>{"Abort", "Retry", "Ignore"}));
    EXPECT_EQ(pf::AlertBox::buttonTitles(pf::AlertBox::Custom, {"A", "B"}), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(pf::AlertBox::buttonTitles(6, {"A"}).empty());
}

TEST(AlertBox, AShowWithoutAListenerReportsNothingEvenAfterOneWithAListener)
{
    AlertView::SetScriptedAnswers("0,1");
    Recorder listener;
    pf::AlertBox box;
    box.show("t", "m", pf::AlertBox::OkCancel, &listener);
    RunLoop::Main().Drain();
    box.show("t", "m", pf::AlertBox::OkCancel, nullptr);
    RunLoop::Main().Drain();
    EXPECT_EQ(listener.results, std::vector<int32_t>{1});
}

TEST(AlertBox, AnAlertStillOpenWhenItsBoxGoesIsDismissedSilently)
{
    Recorder listener;
    {
        AlertView::SetScriptedAnswers("-");
        pf::AlertBox box;
        box.show("t", "m", pf::AlertBox::YesNo, &listener);
    }
    {
        // A press already on its way is not reported either.
        AlertView::SetScriptedAnswers("0");
        pf::AlertBox box;
        box.show("t", "m", pf::AlertBox::YesNo, &listener);
    }
    RunLoop::Main().Drain();
    EXPECT_TRUE(listener.results.empty());
}

TEST(AlertBox, AShowFromAnotherThreadHappensOnTheMainRunLoop)
{
    AlertView::SetScriptedAnswers("1");
    Recorder listener;
    pf::AlertBox box;
    std::thread([&] { box.show("t", "m", pf::AlertBox::RetryCancel, &listener); }).join();
    RunLoop::Main().Drain(); // shows it: the press comes one pass later
    RunLoop::Main().Drain();
    EXPECT_EQ(listener.results, std::vector<int32_t>{pf::AlertBox::ResultCancel});
}

// A purchase waits on this box: where the system cannot draw it (an X server without its core
// fonts), it answers as closed and no purchase can go through.
TEST(AlertBox, WithoutAScriptTheSystemsBoxShowsOverTheWindowAndReportsTheKeyPressed)
{
    testsupport::XvfbDisplay display("640x480x24");
    ASSERT_TRUE(display.started()) << display.error();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("Game", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();

    AlertView::ClearScriptedAnswers();
    Recorder listener;
    pf::AlertBox box;
    box.setCustomButtons({"Buy", "Cancel"});
    // Return presses the first button; the box runs its own loop until then, and a press that
    // comes before that loop reads its keys is lost, so the player presses again.
    // The player's connection is open before the box forks its own.
    Display* keyboard = testsupport::openDisplay();
    ASSERT_NE(keyboard, nullptr);
    std::atomic<bool> answered{false};
    bool pressed = false;
    std::string error;
    std::thread player([&] {
        while (!answered) {
            pressed = testsupport::pressKey(keyboard, "Confirm your purchase", 0xff0d, error) || pressed;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    box.show("Confirm your purchase", "Buy 100 gold for $0.99?", pf::AlertBox::Custom, &listener);
    answered = true;
    player.join();
    testsupport::closeDisplay(keyboard);
    EXPECT_TRUE(pressed) << error;
    RunLoop::Main().Drain();
    EXPECT_EQ(listener.results, std::vector<int32_t>{pf::AlertBox::ResultCustom})
        << "a box the system cannot show answers as its last button (does the X server have its core fonts?)";

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

} // namespace
