#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Runs one current state per frame for an owner, with an optional global
// state run before it and an optional override run in its place. The machine
// owns none of the states; destroying it exits the current state.
template <typename TState, typename TOwner>
class StateMachine {
public:
    explicit StateMachine(TOwner* _owner)
        : owner(_owner)
    {
    }
    virtual ~StateMachine() { Exit(); }
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Exits the current state when there is one and an owner.
    virtual void Exit()
    {
        if (current && owner)
            current->OnExit(owner);
    }

    // The global state, then the override or else the current state; nothing
    // at all, not even the override, before the first change.
    virtual void Update(uint32_t _dtMs)
    {
        if (global)
            global->Update(owner, _dtMs);
        if (!current)
            return;
        if (override)
            override->Update(owner, _dtMs);
        else
            current->Update(owner, _dtMs);
    }

    // No-op when next is already current. Otherwise clears the override (with
    // its exit) and makes next current before the old state's OnExit runs, so
    // that exit sees the new state as current.
    void ChangeState(TState* _next)
    {
        if (_next == current)
            return;
        if (override) {
            override->OnExit(owner);
            override = nullptr;
        }
        OnStateChanging(current, _next);
        previous = current;
        current = _next;
        if (previous)
            previous->OnExit(owner);
        _next->OnEnter(owner);
        OnStateChanged(previous, current);
    }

    // Exits an override already set, then stores and enters the new one; the
    // current state is left alone. Null clears the override.
    void SetOverride(TState* _state)
    {
        if (override)
            override->OnExit(owner);
        override = _state;
        if (override)
            override->OnEnter(owner);
    }

    TState* GetCurrent() const { return current; }
    TState* GetPrevious() const { return previous; }
    TState* GetOverride() const { return override; }

protected:
    virtual void OnStateChanging(TState*, TState*) {}
    virtual void OnStateChanged(TState*, TState*) {}

    TOwner* owner;
    TState* current = nullptr;
    TState* previous = nullptr;
    TState* global = nullptr;
    TState* override = nullptr;
};

} // namespace Kelvane::Fizzgrove
