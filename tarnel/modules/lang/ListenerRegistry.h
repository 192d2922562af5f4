#pragma once
#include <atomic>

namespace lang {

// A process-wide state holding a set of listeners (its member `listeners`),
// made by the first add and freed by the removal of the last listener, so a
// fan-out point nobody listens to costs one pointer test. Adding and removing
// happen while no other thread uses the state.
template <class State>
class ListenerRegistry {
public:
    // Null while nobody listens.
    State* get() const { return m_state.load(std::memory_order_acquire); }

    template <class Listener>
    void add(Listener* _listener)
    {
        State* state = get();
        if (state == nullptr) {
            state = new State;
            m_state.store(state, std::memory_order_release);
        }
        state->listeners.insert(_listener);
    }

    template <class Listener>
    void remove(Listener* _listener)
    {
        State* state = get();
        if (state == nullptr)
            return;
        state->listeners.erase(_listener);
        if (state->listeners.empty()) {
            m_state.store(nullptr, std::memory_order_release);
            delete state;
        }
    }

private:
    std::atomic<State*> m_state{nullptr};
};

} // namespace lang
