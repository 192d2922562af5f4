/*
 * Drives an event processor by hand: calls are queued with a delay and run inside update(), so a
 * test controls time through the argument it passes. Labels noted in a shared vector show which
 * calls ran and in what order. The cases cover ordering, queuing from inside a call, failing
 * calls, a second queue, destruction with calls pending and posting from other threads. The last
 * test uses the shared default processor instead of the fixture's own.
 */
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/Thread.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/lang/event/EventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using lang::event::EventProcessor;

namespace {

class LangEventQueueTest : public testing::Test {
protected:
    // Queues a call that notes its label when it runs.
    void post(const std::string& _label, float _delay)
    {
        // The lambda copies the label because it runs in a later update, when the caller's string
        // may be gone.
        processor.enqueueCall(0, [this, _label] { ran.push_back(_label); }, _delay);
    }

    EventProcessor processor{"Test", "Queue"};
    std::vector<std::string> ran;
};

} // namespace

TEST_F(LangEventQueueTest, EmptyUpdateCallsNothing)
{
    EXPECT_EQ(processor.update(0.1f), 0u);
    EXPECT_EQ(EventProcessor("NoQueues").update(0.1f), 0u);
}

TEST_F(LangEventQueueTest, ImmediateCallsRunBeforeDueTimedCallsInQueueOrder)
{
    post("zero a", 0.0f);
    post("immediate", -1.0f);
    post("zero b", 0.0f);
    EXPECT_EQ(processor.update(0.0f), 0u);
    EXPECT_EQ(ran, (std::vector<std::string>{"immediate", "zero a", "zero b"}));
}

TEST_F(LangEventQueueTest, CallQueuedByARunningCallWaitsForTheNextUpdate)
{
    processor.enqueueCall(
        0,
        [this] {
            ran.push_back("outer");
            post("inner timed", 0.0f);
            post("inner immediate", -1.0f);
        },
        0.0f);
    // Two calls are waiting at this point, yet the result is 1: the timed one is not part of the
    // count.
    EXPECT_EQ(processor.update(0.0f), 1u); // the immediate one waits
    EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
    // The immediate call overtakes the timed one although it was queued after it.
    processor.update(0.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner immediate", "inner timed"}));
}

TEST_F(LangEventQueueTest, DelayedCallRunsInTheFirstUpdateThatFindsItDue)
{
    post("half second", 0.5f);
    int updates = 0;
    // The limit of ten ends the loop if the call never comes due.
    while (ran.empty() && updates < 10) {
        processor.update(0.2f);
        ++updates;
    }
    // 0.5 -> 0.3 -> 0.1 -> -0.1, due at the fourth update.
    EXPECT_EQ(updates, 4);
}

TEST_F(LangEventQueueTest, ThrowingCallEndsTheUpdateAndTheNextContinuesBehindIt)
{
    post("first", 0.0f);
    processor.enqueueCall(0, [] { throw std::runtime_error("call failed"); }, 0.0f);
    post("third", 0.0f);
    EXPECT_THROW(processor.update(0.0f), std::runtime_error);
    // Lands behind "third", which the throwing update left in the queue. The throwing call itself
    // is gone by then, so the next update does not fail again.
    post("queued since", 0.0f);
    processor.update(0.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third", "queued since"}));
}

TEST_F(LangEventQueueTest, EmptyCallThrowsBadFunctionCall)
{
    // An empty function is accepted here and fails only when its turn comes. It is used up by
    // that, so "after" runs in the next update.
    processor.enqueueCall(0, lang::Functor(), 0.0f);
    post("after", 0.0f);
    EXPECT_THROW(processor.update(0.0f), std::bad_function_call);
    processor.update(0.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
}

TEST_F(LangEventQueueTest, OnlyTheFirstQueueRuns)
{
    processor.addQueue("Second");
    // Index 1 is the queue just added. The call is accepted, but update() does not run it.
    processor.enqueueCall(1, [this] { ran.push_back("second queue"); }, 0.0f);
    post("first queue", 0.0f);
    processor.update(0.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"first queue"}));
    // With two queues the highest index is 1, and a larger one is refused at once, not at the next
    // update.
    EXPECT_THROW(processor.enqueueCall(2, [] {}, 0.0f), std::out_of_range);
}

TEST_F(LangEventQueueTest, ProcessorDestroyedWithPendingCallsDropsThem)
{
    auto counted = std::make_shared<int>(0);
    {
        EventProcessor doomed("Doomed", "Queue");
        doomed.enqueueCall(0, [counted] { ++*counted; }, 0.0f);
        // One owner is the local pointer, the other the copy captured by the pending call.
        EXPECT_EQ(counted.use_count(), 2);
    }
    // The destructor released the captured copy without running the call, so the number stays 0.
    EXPECT_EQ(counted.use_count(), 1);
    EXPECT_EQ(*counted, 0);
}

// Worker threads post while the host thread keeps updating; each worker's calls
// run on the host thread, in the order that worker posted them.
TEST_F(LangEventQueueTest, CallsPostedFromWorkersRunOnTheHostThreadInPostingOrder)
{
    constexpr int kWorkers = 4;
    constexpr int kCalls = 500;
    const std::thread::id host = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kWorkers);
    std::atomic<int> finished{0};
    // Neither this flag nor seen has a lock: they are touched only by the queued calls, which are
    // expected to run on the host thread, and by the checks at the end.
    bool allOnHost = true;
    {
        std::vector<lang::Ptr<lang::Thread>> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back(new lang::Thread(
                [&, w] {
                    for (int i = 0; i < kCalls; ++i) {
                        processor.enqueueCall(
                            0,
                            [&, w, i] {
                                allOnHost = allOnHost && std::this_thread::get_id() == host;
                                seen[static_cast<std::size_t>(w)].push_back(i);
                            },
                            0.0f);
                    }
                    // Counted after the worker's last enqueueCall() has returned, so once the host
                    // reads kWorkers every call is in the queue.
                    ++finished;
                },
                true));
        }
        while (finished.load() < kWorkers)
            processor.update(0.016f);
    }
    // The last worker may finish after the loop's final update has taken its calls, so one more
    // update is needed to run the rest.
    processor.update(0.016f);
    EXPECT_TRUE(allOnHost);
    std::vector<int> expected(kCalls);
    std::iota(expected.begin(), expected.end(), 0);
    // Each worker must show 0 to 499 in order. How the workers' calls interleave is left open.
    for (const std::vector<int>& calls : seen)
        EXPECT_EQ(calls, expected);
}

TEST(LangDefaultEventProcessor, RunEventCallsItsFunctionOnTheNextUpdate)
{
    EventProcessor& processor = EventProcessor::getDefault();
    EXPECT_STREQ(processor.getName().getText(), "DefaultEventProcessor");
    EXPECT_STREQ(lang::event::runEvent().getName(), "RUN");
    int calls = 0;
    processor.enqueue(0, 0.0f, lang::event::runEvent(), lang::Functor([&calls] { ++calls; }));
    EXPECT_EQ(calls, 0);
    EventProcessor::updateDefault(0.0f);
    EXPECT_EQ(calls, 1);
    // A second update shows that the call was removed after it ran.
    EventProcessor::updateDefault(0.0f);
    EXPECT_EQ(calls, 1);
}
