/*
 * Checks the queue of posted hooks and the lifecycle events that the host drives. Hooks are posted
 * with an owner and an optional delay, and run only inside hostUpdate, on the thread that calls
 * it. Time advances by the step between updates, so the timing tests sleep, then update twice:
 * once to make a hook due and once to run it. Owners are told apart by address alone.
 */
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/HostHooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace zcs::core;

namespace {

// The sleep lasts at least this long but may last longer, so the timing tests need room above
// their waits.
void sleepMs(int _milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(_milliseconds));
}

// Owners are static objects of each test: a hook left queued by one test must
// never find its owner listed again because another test's owner took its address.
class HostHooksTest : public testing::Test {
protected:
    // Drops the hooks of all owners. A hook still waiting holds references to locals of the
    // finished test and must not run later.
    void TearDown() override { removeHooks(nullptr); }
};

} // namespace

TEST_F(HostHooksTest, ALongFrameAdvancesTimedCallsByAFifthOfASecondOnly)
{
    static const char ownerA = 0;
    std::vector<std::string> ran;
    postHook(&ownerA, [&] { ran.push_back("0.15"); }, 0.15f);
    postHook(&ownerA, [&] { ran.push_back("0.25"); }, 0.25f);
    hostResume();
    sleepMs(1000);
    hostUpdate();
    hostUpdate(); // a step of almost nothing runs what the long one made due
    EXPECT_EQ(ran, std::vector<std::string>{"0.15"});
}

TEST_F(HostHooksTest, AfterAResumeTheStepIsTheTimeSinceIt)
{
    static const char ownerA = 0;
    bool ran = false;
    postHook(&ownerA, [&] { ran = true; }, 0.19f); // a clamped step without the resume would run it
    hostResume();
    sleepMs(20);
    hostUpdate();
    hostUpdate();
    EXPECT_FALSE(ran);
    // The first wait gave about 0.02 of the 0.19 needed. This one adds 0.2, enough even when the
    // step is clamped.
    sleepMs(200);
    hostUpdate();
    hostUpdate();
    EXPECT_TRUE(ran);
}

// Three host calls give four events, because hostPause fires both pause and background.
TEST_F(HostHooksTest, LifecycleHooksFireTheirEventsInOrder)
{
    auto& processor = lang::event::EventProcessor::getDefault();
    std::vector<std::string> fired;
    // The returned values are declared after the vector, so they are destroyed before it.
    const auto pause = processor.doListen(pauseEvent, [&] { fired.push_back("pause"); });
    const auto background = processor.doListen(backgroundEvent, [&] { fired.push_back("background"); });
    const auto resume = processor.doListen(resumeEvent, [&] { fired.push_back("resume"); });
    const auto shutdown = processor.doListen(shutdownEvent, [&] { fired.push_back("shutdown"); });
    hostPause();
    hostResume();
    hostShutdown();
    EXPECT_EQ(fired, (std::vector<std::string>{"pause", "background", "resume", "shutdown"}));
}

TEST_F(HostHooksTest, HooksOfARemovedOwnerNeverRun)
{
    static const char ownerA = 0, ownerB = 0;
    std::vector<std::string> ran;
    postHook(&ownerA, [&] { ran.push_back("a1"); });
    postHook(&ownerA, [&] { ran.push_back("a2"); });
    postHook(&ownerB, [&] { ran.push_back("b"); });
    // Removal takes both waiting hooks of this owner and leaves the other owner's in place.
    removeHooks(&ownerA);
    hostUpdate();
    EXPECT_EQ(ran, std::vector<std::string>{"b"});

    postHook(&ownerA, [&] { ran.push_back("a3"); });
    postHook(&ownerB, [&] { ran.push_back("b2"); });
    removeHooks(nullptr);
    hostUpdate();
    EXPECT_EQ(ran, std::vector<std::string>{"b"});
}

TEST_F(HostHooksTest, AHookMayPostAndRemoveHooks)
{
    static const char ownerA = 0, ownerB = 0;
    std::vector<std::string> ran;
    postHook(&ownerA, [&] {
        ran.push_back("first");
        // The inner hook refers to the test's own vector, not to anything inside the outer hook,
        // so it may run after the outer one has ended.
        postHook(&ownerA, [&] { ran.push_back("second"); });
        postHook(&ownerB, [&] { ran.push_back("never"); });
        // Also removes a hook posted just before, within the same running hook.
        removeHooks(&ownerB);
    });
    hostUpdate();
    hostUpdate();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HostHooksTest, HooksPostedFromOtherThreadsRunOnTheHostThread)
{
    static const char ownerA = 0;
    const std::thread::id host = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            postHook(&ownerA, [&] { ranOn.push_back(std::this_thread::get_id()); });
    });
    // Joining first means that all 100 hooks are queued before the update, and the vector, which
    // has no lock, is filled by the host thread alone.
    poster.join();
    hostUpdate();
    // Without this check an empty vector would pass the loop below.
    ASSERT_EQ(ranOn.size(), 100u);
    for (const std::thread::id& id : ranOn)
        EXPECT_EQ(id, host);
}
