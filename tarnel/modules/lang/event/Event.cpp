/*
 * Gives out event ids from an atomic counter and keeps one record per id in a map guarded by a
 * mutex.
 */
#include "tarnel/modules/lang/event/Event.h"

#include "tarnel/modules/lang/Mutex.h"

#include <atomic>
#include <unordered_map>

namespace lang::event {

namespace {

// Events may be made on any thread; their records outlive every static.
struct Registry {
    Registry() { records.max_load_factor(1.0f); }

    std::unordered_map<uint32_t, EventRecord> records;
    Mutex mutex;
};

Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

std::atomic<uint32_t> g_nextId{1};

} // namespace

uint32_t nextEventId() { return g_nextId.fetch_add(1, std::memory_order_relaxed); }

EventRecord* registerEvent(uint32_t _id, const char* _name, const char* _signature)
{
    Registry& events = registry();
    MutexLock lock(events.mutex);
    // An id registered before keeps its first name and signature; the new ones are ignored.
    auto [entry, added] = events.records.try_emplace(_id);
    if (added)
        entry->second = EventRecord{_id, Identifier(_name), 0, Identifier(_signature)};
    // The pointer stays valid after unlocking, since rehashing an unordered_map does not move its
    // elements.
    return &entry->second;
}

} // namespace lang::event
