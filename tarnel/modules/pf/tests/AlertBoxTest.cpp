#include "platform/services/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "tarnel/modules/pf/AlertBox.h"
#include "testsupport/GLDrivers.h"
#include "testsupport/XWindows.h"
#include "testsupport/XvfbDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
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

// The system's box shows in a child process the library forks. A thread busy as the process
// forks (allocating, opening a display) can leave the child waiting for good on a lock it held
// (the sanitizer's allocator has no fork handlers), so the player is parked before the box shows
// and keeps still until the fork has happened, or the box has answered without one.
struct BoxFork {
    std::mutex mutex;
    std::condition_variable changed;
    bool playerParked = false;
    bool forked = false;
    bool answered = false;
};
BoxFork g_boxFork;

void NoteBoxForked()
{
    const std::lock_guard lock(g_boxFork.mutex);
    g_boxFork.forked = true;
    g_boxFork.changed.notify_all();
}

// A purchase waits on this box: where the system cannot draw it (an X server without its core
// fonts), it answers as closed and no purchase can go through.
TEST(AlertBox, WithoutAScriptTheSystemsBoxShowsOverTheWindowAndReportsTheKeyPressed)
{
    testsupport::XvfbDisplay display("640x480x24");
    ASSERT_TRUE(display.started()) << display.error();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // No shader cache, so no thread of the driver's writes one as the box forks.
    ASSERT_EQ(setenv("MESA_SHADER_CACHE_DISABLE", "true", 1), 0);
    SDL_Window* window = SDL_CreateWindow("Game", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    ASSERT_NE(context, nullptr) << SDL_GetError();
    // Closing the window at the end would unload the driver and its once-a-process tables.
    testsupport::keepGLDriversLoaded();

    AlertView::ClearScriptedAnswers();
    Recorder listener;
    pf::AlertBox box;
    box.setCustomButtons({"Buy", "Cancel"});
    // Return presses the first button. Once the box's process has forked, the player presses it
    // and again at each change of the screen (the box shown, drawn) until the box answers; the
    // minute only catches a hang. The player's connections are open before the fork.
    Display* keyboard = testsupport::openDisplay();
    ASSERT_NE(keyboard, nullptr);
    testsupport::ScreenChanges changes;
    ASSERT_TRUE(changes.error().empty()) << changes.error();
    ASSERT_EQ(pthread_atfork(nullptr, NoteBoxForked, nullptr), 0);
    bool pressed = false;
    std::string error;
    std::thread player([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        {
            std::unique_lock lock(g_boxFork.mutex);
            g_boxFork.playerParked = true;
            g_boxFork.changed.notify_all();
            if (!g_boxFork.changed.wait_until(lock, deadline, [] { return g_boxFork.forked || g_boxFork.answered; }))
                return;
        }
        // The changes are forgotten before the answer is read: the window's frame after the
        // answer then always ends the wait.
        for (;;) {
            changes.forget();
            {
                const std::lock_guard lock(g_boxFork.mutex);
                if (g_boxFork.answered)
                    return;
            }
            pressed = testsupport::pressKey(keyboard, "Confirm your purchase", 0xff0d, error) || pressed;
            if (!changes.waitUntil(deadline))
                return;
        }
    });
    {
        std::unique_lock lock(g_boxFork.mutex);
        g_boxFork.changed.wait(lock, [] { return g_boxFork.playerParked; });
    }
    box.show("Confirm your purchase", "Buy 100 gold for $0.99?", pf::AlertBox::Custom, &listener);
    {
        const std::lock_guard lock(g_boxFork.mutex);
        g_boxFork.answered = true;
        g_boxFork.changed.notify_all();
    }
    // A frame of the window's own changes the screen, so a player still waiting on it hears it.
    SDL_GL_SwapWindow(window);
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
