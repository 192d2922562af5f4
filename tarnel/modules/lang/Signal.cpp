/*
 * Lets threads block until another thread sets a flag, using a pthread mutex and condition
 * variable. Both waits first read the flag without the mutex and return at once if it is set;
 * otherwise they sleep on the condition in a loop that tests the flag again after a wake-up. set
 * and reset change the flag under the mutex. Errors while building the signal are thrown, whereas
 * a failed lock or wait is logged and aborts the process.
 */
#include "tarnel/modules/lang/Signal.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace lang {

struct Signal::Block {
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    std::atomic<bool> isSet{false};
};

namespace {

// Holds the signal's mutex for a scope; a failure to lock is fatal.
class BlockLock {
public:
    BlockLock(pthread_mutex_t& _mutex, const char* _operation) : m_mutex(_mutex)
    {
        if (const int error = pthread_mutex_lock(&m_mutex)) {
            log::log("lang::Signal", __FILE__, "Lock", __LINE__, log::Error, "%s: pthread_mutex_lock: %d",
                     _operation, error);
            std::abort();
        }
    }
    ~BlockLock() { pthread_mutex_unlock(&m_mutex); }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

private:
    pthread_mutex_t& m_mutex;
};

// _message is itself the printf format and must hold one %d for _error.
[[noreturn]] void failWait(const char* _message, int _error)
{
    log::log("lang::Signal", __FILE__, "wait", __LINE__, log::Error, _message, _error);
    std::abort();
}

} // namespace

Signal::Signal(bool _initialState) : m_block(std::make_unique<Block>())
{
    m_block->isSet.store(_initialState, std::memory_order_relaxed);
    if (const int error = pthread_mutex_init(&m_block->mutex, nullptr))
        throw Exception("lang::Signal: pthread_mutex_init: {0}", error);
    pthread_condattr_t attributes;
    if (const int error = pthread_condattr_init(&attributes)) {
        // The destructor does not run for a constructor that throws, so what was initialised is
        // destroyed by hand.
        pthread_mutex_destroy(&m_block->mutex);
        throw Exception("lang::Signal: pthread_condattr_init: {0}", error);
    }
    // Timed waits run on the monotonic clock, so setting the wall clock moves no time-out.
    int error = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (error == 0)
        error = pthread_cond_init(&m_block->condition, &attributes);
    pthread_condattr_destroy(&attributes);
    if (error != 0) {
        pthread_mutex_destroy(&m_block->mutex);
        throw Exception("lang::Signal: pthread_cond_init: {0}", error);
    }
}

Signal::~Signal()
{
    // No thread may still be waiting here: destroying a condition variable in use is undefined.
    pthread_cond_destroy(&m_block->condition);
    pthread_mutex_destroy(&m_block->mutex);
}

void Signal::set()
{
    BlockLock lock(m_block->mutex, "set");
    // Stored under the mutex: otherwise a waiter could test the flag, miss this broadcast and then
    // sleep although the signal is set.
    m_block->isSet.store(true, std::memory_order_release);
    pthread_cond_broadcast(&m_block->condition);
}

void Signal::reset()
{
    BlockLock lock(m_block->mutex, "reset");
    m_block->isSet.store(false, std::memory_order_release);
}

void Signal::wait()
{
    if (m_block->isSet.load(std::memory_order_acquire))
        return;
    BlockLock lock(m_block->mutex, "wait");
    // A wake-up alone proves nothing: it may be spurious, or reset may have run before this thread
    // got the mutex back.
    while (!m_block->isSet.load(std::memory_order_acquire)) {
        if (const int error = pthread_cond_wait(&m_block->condition, &m_block->mutex))
            failWait("wait: pthread_cond_wait: %d", error);
    }
}

bool Signal::wait(uint32_t _timeoutMillis)
{
    if (m_block->isSet.load(std::memory_order_acquire))
        return true;
    const int64_t start = uptimeMillis();
    int64_t remaining = _timeoutMillis;
    BlockLock lock(m_block->mutex, "wait(timeout)");
    while (!m_block->isSet.load(std::memory_order_acquire)) {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += static_cast<time_t>(remaining / 1000);
        deadline.tv_nsec += static_cast<long>(remaining % 1000) * 1000000;
        // Keeps tv_nsec below one second: 1500 ms added to 700000000 ns gives 1200000000, which
        // becomes 200000000 and one more second.
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_nsec -= 1000000000;
            ++deadline.tv_sec;
        }
        const int result = pthread_cond_timedwait(&m_block->condition, &m_block->mutex, &deadline);
        if (result == ETIMEDOUT)
            return false;
        if (result != 0)
            failWait("wait(timeout): pthread_cond_wait: %d", result);
        // Woken early: wait only for the rest of the period.
        const int64_t elapsed = uptimeMillis() - start;
        // A 1000 ms wait woken after 300 ms goes on for 700; an overrun gives 0, not a negative
        // rest.
        remaining = elapsed < _timeoutMillis ? _timeoutMillis - elapsed : 0;
    }
    return true;
}

} // namespace lang
