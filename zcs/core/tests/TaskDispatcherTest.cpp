#include "zcs/core/tests/CloudTestSupport.h"
#include "zcs/core/TaskDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A gate jobs wait at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    // For a gate only a fault can leave shut: the test then fails instead of hanging.
    void waitAtMost(std::chrono::seconds _limit)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, _limit, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// What the jobs saw, in the order they ran.
class Journal {
public:
    void add(int _job)
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(_job);
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }
    void waitFor(std::size_t _count)
    {
        std::unique_lock lock(m_mutex);
        ASSERT_TRUE(m_changed.wait_for(lock, 10s, [&] { return m_jobs.size() >= _count; })) << m_jobs.size();
    }
    std::vector<int> jobs()
    {
        std::lock_guard lock(m_mutex);
        return m_jobs;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_jobs;
    std::vector<std::thread::id> m_threads;
};

// Counts the threads that ran watchThisThread and have ended since.
std::atomic<int> g_endedThreads{0};

struct EndWatch {
    ~EndWatch() { ++g_endedThreads; }
};

void watchThisThread()
{
    thread_local EndWatch watch;
    (void)watch;
}

// Waits up to ten seconds for the count of ended threads.
bool endedThreadsReach(int _count)
{
    for (int i = 0; i < 1000 && g_endedThreads != _count; ++i)
        std::this_thread::sleep_for(10ms);
    return g_endedThreads == _count;
}

TEST(TaskDispatcher, OneWorkerRunsJobsInQueueOrderOnOneThread)
{
    Journal journal;
    Gate gate;
    zcs::TaskDispatcher dispatcher(true, false);
    dispatcher.enqueue([&] {
        gate.wait();
        journal.add(1);
    });
    dispatcher.enqueue([&] { journal.add(2); });
    dispatcher.enqueue([&] { journal.add(3); });
    gate.open();
    journal.waitFor(3);
    EXPECT_EQ(journal.jobs(), (std::vector<int>{1, 2, 3}));
    const auto threads = journal.threads();
    EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()).size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());

    // The worker stays for later jobs.
    dispatcher.enqueue([&] { journal.add(4); });
    journal.waitFor(4);
    EXPECT_EQ(journal.threads()[3], threads[0]);
}

TEST(TaskDispatcher, ExtraWorkersStartUpToTheLimitAndLeaveWhenIdle)
{
    const int ended = g_endedThreads;
    Journal journal;
    Gate gate;
    {
        zcs::TaskDispatcher dispatcher(true, false, 3, 1);
        for (int job = 1; job <= 3; ++job)
            dispatcher.enqueue([&, job] {
                watchThisThread();
                journal.add(job);
                gate.wait();
            });
        journal.waitFor(3);
        // Three workers run: the fourth job waits for one of them.
        dispatcher.enqueue([&] { journal.add(4); });
        gate.open();
        journal.waitFor(4);
        const auto threads = journal.threads();
        const std::set<std::thread::id> workers(threads.begin(), threads.begin() + 3);
        EXPECT_EQ(workers.size(), 3u);
        EXPECT_TRUE(workers.count(threads[3]));
        // The two extra workers leave; the first stays.
        EXPECT_TRUE(endedThreadsReach(ended + 2)) << g_endedThreads - ended;
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(g_endedThreads, ended + 2);
    }
    EXPECT_TRUE(endedThreadsReach(ended + 3)) << g_endedThreads - ended;
}

TEST(TaskDispatcher, AThrowingJobIsLoggedAndTheWorkerGoesOn)
{
    // The program's log: adding a listener here could race with other threads logging.
    CapturingLog& log = CloudTestEnvironment::get().log();
    Journal journal;
    {
        zcs::TaskDispatcher dispatcher(true, false);
        dispatcher.enqueue([] { throw std::runtime_error("job failed"); });
        dispatcher.enqueue([&] { journal.add(2); });
    }
    EXPECT_EQ(journal.jobs(), std::vector<int>{2});
    bool logged = false;
    for (const auto& record : log.records())
        logged |= record.tag == "TaskDispatcher" && record.level == lang::log::Warning &&
                  record.message == "Got exception: job failed";
    EXPECT_TRUE(logged);
}

TEST(TaskDispatcher, JoiningDisposalRunsTheQueueOrDropsItWhenClearing)
{
    for (bool clearOnDispose : {false, true}) {
        Journal journal;
        Gate gate;
        std::atomic<bool> started{false};
        std::thread opener;
        {
            zcs::TaskDispatcher dispatcher(true, clearOnDispose);
            dispatcher.enqueue([&] {
                started = true;
                gate.waitAtMost(10s);
                journal.add(1);
            });
            // When clearing, the first job goes on only once the disposal has dropped
            // the queued jobs, so none of them can run ahead of the clear.
            std::shared_ptr<void> openWhenDropped(nullptr, [&](void*) {
                if (clearOnDispose)
                    gate.open();
            });
            for (int job = 2; job <= 4; ++job)
                dispatcher.enqueue([&, job, openWhenDropped] { journal.add(job); });
            openWhenDropped.reset();
            while (!started)
                std::this_thread::yield();
            if (!clearOnDispose) {
                opener = std::thread([&] {
                    std::this_thread::sleep_for(20ms);
                    gate.open();
                });
            }
        }
        if (opener.joinable())
            opener.join();
        // The destructor returned only after the jobs it kept had run.
        EXPECT_EQ(journal.jobs(), clearOnDispose ? std::vector<int>{1} : (std::vector<int>{1, 2, 3, 4}))
            << clearOnDispose;
    }
}

TEST(TaskDispatcher, DetachedDisposalReturnsAtOnceAndFinishesElsewhere)
{
    Journal journal;
    Gate gate;
    {
        zcs::TaskDispatcher dispatcher(false, false);
        dispatcher.enqueue([&] {
            gate.wait();
            journal.add(1);
        });
        dispatcher.enqueue([&] { journal.add(2); });
    }
    EXPECT_TRUE(journal.jobs().empty());
    gate.open();
    journal.waitFor(2);
    EXPECT_EQ(journal.jobs(), (std::vector<int>{1, 2}));
}

TEST(TaskDispatcher, JobsEnqueuedAfterDisposalBeganNeverRun)
{
    Journal journal;
    std::atomic<bool> destroying{false};
    std::atomic<bool> started{false};
    {
        zcs::TaskDispatcher dispatcher(true, false);
        dispatcher.enqueue([&] {
            started = true;
            while (!destroying)
                std::this_thread::yield();
            // The destructor marks the pool as disposing before it waits for this job.
            std::this_thread::sleep_for(100ms);
            dispatcher.enqueue([&] { journal.add(2); });
            journal.add(1);
        });
        while (!started)
            std::this_thread::yield();
        destroying = true;
    }
    EXPECT_EQ(journal.jobs(), std::vector<int>{1});
}

} // namespace
