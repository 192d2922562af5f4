/*
 * Exercises the threading primitives of lang: signals, threads, the recursive mutex and the uptime
 * clock. Most bodies capture locals by reference, so each such test ends its threads before those
 * locals go away. Dropping the last lang::Ptr to a thread joins it, and the tests use this both as
 * clean-up and as the point after which results can be read.
 */
#include "CapturingLog.h"
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/IOSSyslog.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/Signal.h"
#include "tarnel/modules/lang/Thread.h"
#include "tarnel/modules/lang/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <stdexcept>
#include <vector>

TEST(LangSignal, SetSignalReturnsAtOnceUntilReset)
{
    lang::Signal signal;
    EXPECT_FALSE(signal.wait(0));
    signal.set();
    // A wait must not use up the signal. If wait cleared it, the second round would block for
    // good.
    for (int i = 0; i < 100; ++i) {
        signal.wait();
        EXPECT_TRUE(signal.wait(0));
    }
    signal.reset();
    EXPECT_FALSE(signal.wait(0));
    EXPECT_TRUE(lang::Signal(true).wait(0));
}

TEST(LangSignal, TimedWaitLastsAtLeastItsTimeOut)
{
    lang::Signal signal;
    const int64_t start = lang::uptimeMillis();
    EXPECT_FALSE(signal.wait(30));
    EXPECT_GE(lang::uptimeMillis() - start, 30);
}

TEST(LangSignal, SetReleasesEveryWaiter)
{
    lang::Signal go;
    lang::Signal allWaiting;
    std::atomic<int> waiting{0};
    std::atomic<int> released{0};
    constexpr int kWaiters = 4;
    std::vector<lang::Ptr<lang::Thread>> threads;
    for (int i = 0; i < kWaiters; ++i) {
        // i is captured by value because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back(new lang::Thread(
            [&, i] {
                // The fourth thread to arrive opens the gate for the main thread. Counting comes
                // before the wait, so a thread may still be on its way to go when it is set; it
                // passes anyway, since a set signal stays set.
                if (++waiting == kWaiters)
                    allWaiting.set();
                // Threads 0 and 2 take the untimed wait, 1 and 3 the timed one, so a single set
                // has to release both kinds.
                if (i % 2 == 0)
                    go.wait();
                else
                    EXPECT_TRUE(go.wait(60000));
                ++released;
            },
            true));
    }
    allWaiting.wait();
    go.set();
    threads.clear(); // joins
    // Read only after the join, when no thread can still be counting.
    EXPECT_EQ(released.load(), kWaiters);
}

TEST(LangThread, InterruptedBodyEndsQuietly)
{
    CapturingLog capture;
    std::atomic<bool> ran{false};
    {
        lang::Ptr<lang::Thread> thread(new lang::Thread(
            [&] {
                ran = true;
                throw lang::ThreadInterruptedException("stop");
            },
            true));
    }
    // The inner scope has dropped the thread and so joined it; the flag and the captured log are
    // final here.
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(capture.records().empty());
}

TEST(LangThread, ThreadDroppingItsOwnLastReferenceDoesNotJoinItself)
{
    // The signals outlive the detached thread that still touches them after the wait.
    auto started = std::make_shared<lang::Signal>();
    auto done = std::make_shared<lang::Signal>();
    auto holder = std::make_shared<lang::Ptr<lang::Thread>>();
    *holder = new lang::Thread(
        [holder, started, done] {
            // Holds the body back until the assignment to *holder is complete, so the reset below
            // really drops the thread's reference.
            started->wait();
            // The last reference goes away on the thread itself. A join here would wait for its
            // own end, and done would never be set.
            holder->reset();
            done->set();
        },
        true);
    started->set();
    done->wait();
}

TEST(LangThreadDeathTest, UnhandledExceptionLogsAndTerminates)
{
    // This style runs the test binary afresh for the child process, rather than going on from a
    // fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            lang::log::IOSSyslog syslog;
            lang::Ptr<lang::Thread> thread(new lang::Thread([] { throw std::runtime_error("boom"); }, true));
        },
        "\\[ERROR\\]: Unhandled exception, terminating. Exception message: boom");
    // A thrown int carries no message, so the expected text stops after "terminating".
    EXPECT_DEATH(
        {
            lang::log::IOSSyslog syslog;
            lang::Ptr<lang::Thread> thread(new lang::Thread([] { throw 42; }, true));
        },
        "\\[ERROR\\]: Unhandled exception, terminating");
}

TEST(LangMutex, IsRecursiveAndGuardsAcrossThreads)
{
    lang::Mutex mutex;
    {
        lang::MutexLock outer(mutex);
        // With a plain mutex the second lock on the same thread would block forever.
        lang::MutexLock inner(mutex);
    }
    int counter = 0;
    {
        std::vector<lang::Ptr<lang::Thread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(new lang::Thread(
                [&] {
                    for (int i = 0; i < 1000; ++i) {
                        lang::MutexLock lock(mutex);
                        lang::MutexLock again(mutex);
                        // The counter is a plain int, so only the mutex keeps the sum exact: 4
                        // threads times 1000 rounds make 4000.
                        ++counter;
                    }
                },
                true));
        }
    }
    EXPECT_EQ(counter, 4000);
}

TEST(LangTime, UptimeCountsFromBootAndNeverDecreases)
{
    double bootSeconds = 0;
    std::ifstream("/proc/uptime") >> bootSeconds;
    const int64_t first = lang::uptimeMillis();
    // The kernel gives seconds and uptimeMillis gives milliseconds, hence the factor; 2000 ms of
    // slack covers the time between the two readings.
    EXPECT_NEAR(static_cast<double>(first), bootSeconds * 1000.0, 2000.0);
    int64_t previous = first;
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = lang::uptimeMillis();
        // Equal readings are fine, since many calls fit into one millisecond.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(LangThread, NameIsShortenedToWhatThePlatformKeeps)
{
    lang::Ptr<lang::Thread> thread(new lang::Thread(
        [] {
            lang::setCurrentThreadName("AVeryLongServiceWorkerName");
            // Linux keeps 16 bytes per thread name, the closing zero included, so 15 of the 26
            // characters remain. The buffer is larger, so the cut can't come from reading the name
            // back.
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            EXPECT_STREQ(name, "AVeryLongServic");
        },
        true));
}
