#pragma once
#include "tarnel/modules/lang/Functor.h"
#include "tarnel/modules/lang/Identifier.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lang::event {

// Deferred calls, queued from any thread and run by the thread that drives the
// queue's processor. The lock is held only to move calls between lists, never
// while a call runs, so a call may queue further calls; those wait for the next
// update.
class EventQueue : public Object {
public:
    explicit EventQueue(const char* _name = nullptr);

    // A delay of 0 or more seconds waits for the update that finds it due (0 is the
    // next update); a negative delay runs in the next update before the timed calls.
    void enqueue(Functor _call, float _delay);
    // Moves the immediate calls and the timed calls that are due onto the run list,
    // and counts the others down by _dt seconds.
    void advance(float _dt);
    // Runs the run list: all of it when _count < 0, at most _count calls otherwise.
    // A call that throws ends the run; the next one continues behind it. Returns
    // the number of calls still waiting.
    std::size_t run(int64_t _count);

    const Identifier& getName() const { return m_name; }

private:
    struct TimedCall {
        float delay;
        Functor call;
    };

    void takeImmediate();

    Identifier m_name;
    std::size_t m_runIndex = 0;
    std::vector<TimedCall> m_timed;
    std::vector<Functor> m_immediate;
    std::vector<Functor> m_running;
    Mutex m_mutex;
};

} // namespace lang::event
