#pragma once
#include <cstdint>
#include <functional>

namespace zcs {

// The cloud client's small thread pool: jobs run first in, first out on worker
// threads started on demand. Up to maxThreads workers exist; the first coreThreads
// of them wait for more work, the others leave when the queue runs dry. With one
// worker, jobs never overlap. Destroying the handle disposes of the pool: it waits
// for the workers (joinOnDispose) or leaves that to a detached thread, and drops
// the queued jobs first when clearOnDispose is set.
class TaskDispatcher {
public:
    using Job = std::function<void()>;
    class Impl;

    // One worker that stays.
    TaskDispatcher(bool _joinOnDispose, bool _clearOnDispose);
    TaskDispatcher(bool _joinOnDispose, bool _clearOnDispose, uint64_t _maxThreads, uint64_t _coreThreads);
    ~TaskDispatcher();
    TaskDispatcher(const TaskDispatcher&) = delete;
    TaskDispatcher& operator=(const TaskDispatcher&) = delete;

    // Queues the job; dropped silently once disposal has begun. A job that throws a
    // standard exception is logged and the worker goes on. Throws std::system_error
    // when a needed worker thread cannot be started.
    void enqueue(Job _job);
    // Drops every queued job; the one running finishes.
    void clear();

private:
    Impl* m_impl;
};

} // namespace zcs
