#pragma once
#include <mutex>

namespace lang {

// Recursive: code holding it may call other code that locks it again.
class Mutex {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Locks for the rest of the scope.
using MutexLock = std::lock_guard<Mutex>;

} // namespace lang
