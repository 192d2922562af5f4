#pragma once

#include <deque>
#include <utility>
#include <vector>

struct spAnimationState;
struct spTrackEntry;

enum spEventType
{
    SP_ANIMATION_START,     // the entry's first update on its track (its listener is set by then)
    SP_ANIMATION_INTERRUPT, // another entry replaced it on its track
    SP_ANIMATION_END,       // it left its track: cleared, or its mix out finished
    SP_ANIMATION_COMPLETE,  // it reached its end (for a loop: once per cycle)
    SP_ANIMATION_DISPOSE,   // the last event of an entry
};

namespace skeletal {

// Holds a state's events until the operation that caused them has finished changing the tracks,
// then hands them to each entry's listener in order. Entries stay in memory after their dispose
// event until the state's next update, so pointers a listener or caller holds stay valid that long.
class EventQueue
{
public:
    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
    ~EventQueue();

    void Add(spEventType _type, spTrackEntry* _entry);
    // Delivers every queued event, also those queued by the listeners meanwhile; a call made from
    // inside a listener only queues.
    void Deliver(spAnimationState* _state);
    // Frees the entries whose dispose event has been delivered (not while delivering).
    void FreeDisposed();

private:
    std::deque<std::pair<spEventType, spTrackEntry*>> m_events;
    std::vector<spTrackEntry*> m_disposed;
    bool m_delivering = false;
};

} // namespace skeletal
