#pragma once
#include "tarnel/modules/net/AsyncHttpRequest.h"
#include "tarnel/modules/net/HttpTaskQueue.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The time-out of requests whose test is not about time-outs: a loaded machine
// running the sanitizers never takes this long, and a passing test never waits it.
constexpr int64_t kPatientTimeout = 60000;
constexpr std::chrono::seconds kPatientWait(60);

// What the callbacks of a queue's requests received, in delivery order.
class Deliveries {
public:
    struct Entry {
        std::string label;
        bool isError = false;
        net::HttpResponse response;
        net::HttpError error;
    };

    void watch(net::AsyncHttpRequest& _request, const std::string& _label)
    {
        _request.setResponseCallback([this, _label](const net::HttpResponse& _response) {
            add({_label, false, _response, {}});
        });
        _request.setErrorCallback([this, _label](const net::HttpError& _error) { add({_label, true, {}, _error}); });
    }

    // Waits until _count deliveries arrived, at most kPatientWait.
    std::vector<Entry> waitFor(std::size_t _count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kPatientWait, [&] { return m_entries.size() >= _count; });
        return m_entries;
    }

    std::vector<Entry> entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    void add(Entry _entry)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(std::move(_entry));
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// A queue with the owner's thread running it, stopped and joined at the end.
class RunningQueue {
public:
    RunningQueue() : m_worker([this] { queue.run(); }) {}
    ~RunningQueue() { stop(); }

    void stop()
    {
        queue.stop();
        if (m_worker.joinable())
            m_worker.join();
    }

    net::HttpTaskQueue queue;

private:
    std::thread m_worker;
};

// Polls the condition every few milliseconds for at most kPatientWait.
template <class Condition>
bool eventually(Condition _condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatientWait;
    while (!_condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
