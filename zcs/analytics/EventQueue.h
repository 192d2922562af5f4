#pragma once
#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Mutex.h"

#include <cstdint>
#include <deque>
#include <set>

namespace zcs::analytics {

// Hears of a queue's pushes; code 0: threshold-many records came since the last call.
class EventQueueListener {
public:
    virtual ~EventQueueListener() = default;
    virtual void onQueueEvent(int32_t _code) = 0;
};

// The analytics events waiting for the dispatcher, oldest first, at most 1000: a
// push into a full queue drops the oldest. Any thread pushes; listeners are called
// on the pushing thread, outside the queue's lock.
class EventQueue {
public:
    static constexpr uint64_t kCapacity = 1000;

    explicit EventQueue(uint64_t _notifyThreshold);

    void push(const lang::analytics::Event& _event);
    // Takes the oldest record; throws zcs::Exception "Tried to pop empty queue".
    lang::analytics::Event pop();
    bool isEmpty();
    uint64_t size();
    uint64_t capacity() const { return kCapacity; }

    void addListener(EventQueueListener* _listener);
    void removeListener(EventQueueListener* _listener);
    void notifyListeners(int32_t _code);

private:
    lang::Mutex m_listenerMutex;
    lang::Mutex m_queueMutex;
    std::set<EventQueueListener*> m_listeners;
    std::deque<lang::analytics::Event> m_records;
    uint64_t m_notifyThreshold;
    uint64_t m_pushCounter = 0;
};

} // namespace zcs::analytics
