#pragma once
#include "engine/Signals/Delegate.h"
#include "engine/Signals/SignalListener.h"

#include <algorithm>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// Multicast of an event with zero to four arguments to the connected delegates,
// in connection order. Connecting or disconnecting while an emission runs is
// held back until it ends; then disconnections apply first, then connections.
// Emit is not re-entrant for the same signal.
//
// Listeners derived from SignalListener are disconnected when they are
// destroyed, even in the middle of an emission; a signal destroyed by one of
// its own delegates stops emitting at once.
template <typename... Args>
class Signal final : private ISignalTracking {
    static_assert(sizeof...(Args) <= 4, "signals take zero to four arguments");

public:
    using DelegateType = Delegate<void, Args...>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    ~Signal()
    {
        for (SignalListener* listener : listeners)
            listener->Untrack(this);
        if (emissionEnded)
            *emissionEnded = true;
    }

    // True when connected at once, false when queued behind a running emission.
    bool Connect(const DelegateType& _delegate)
    {
        Track(_delegate.GetListener());
        if (isEmitting) {
            toConnect.push_back(_delegate);
            return false;
        }
        AddOnce(_delegate);
        return true;
    }

    // True when disconnected at once (also when it was not connected), false when queued.
    bool Disconnect(const DelegateType& _delegate)
    {
        if (isEmitting) {
            toDisconnect.push_back(_delegate);
            return false;
        }
        std::erase(delegateList, _delegate);
        return true;
    }

    // Every delegate goes (queued behind a running emission), pending connections too.
    void DisconnectAll()
    {
        toConnect.clear();
        if (isEmitting)
            toDisconnect.insert(toDisconnect.end(), delegateList.begin(), delegateList.end());
        else
            delegateList.clear();
    }

    void Emit(Args... _args)
    {
        isEmitting = true;
        bool destroyed = false;
        emissionEnded = &destroyed;
        // The list does not grow during the emission, but entries of destroyed
        // listeners are blanked in place.
        for (size_t i = 0; i < delegateList.size(); ++i) {
            const DelegateType entry = delegateList[i];
            if (entry.IsEmpty())
                continue;
            entry(_args...);
            if (destroyed)
                return;
        }
        emissionEnded = nullptr;
        ApplyPending();
    }

    // Ends the emission state: the queued disconnections, then the queued connections.
    void ApplyPending()
    {
        isEmitting = false;
        std::erase_if(delegateList, [](const DelegateType& _entry) { return _entry.IsEmpty(); });
        for (const DelegateType& entry : toDisconnect)
            std::erase(delegateList, entry);
        toDisconnect.clear();
        for (const DelegateType& entry : toConnect)
            AddOnce(entry);
        toConnect.clear();
    }

private:
    void AddOnce(const DelegateType& _delegate)
    {
        if (std::find(delegateList.begin(), delegateList.end(), _delegate) == delegateList.end())
            delegateList.push_back(_delegate);
    }

    void Track(SignalListener* _listener)
    {
        if (!_listener || std::find(listeners.begin(), listeners.end(), _listener) != listeners.end())
            return;
        listeners.push_back(_listener);
        _listener->Track(this);
    }

    void ListenerDestroyed(SignalListener* _listener) override
    {
        std::erase(listeners, _listener);
        const auto isListeners = [_listener](const DelegateType& _entry) { return _entry.GetListener() == _listener; };
        if (isEmitting)
            std::replace_if(delegateList.begin(), delegateList.end(), isListeners, DelegateType());
        else
            std::erase_if(delegateList, isListeners);
        std::erase_if(toConnect, isListeners);
        std::erase_if(toDisconnect, isListeners);
    }

    bool isEmitting = false;
    std::vector<DelegateType> toDisconnect;
    std::vector<DelegateType> toConnect;
    std::vector<DelegateType> delegateList;
    // Listeners whose destruction must reach this signal.
    std::vector<SignalListener*> listeners;
    // Set while Emit runs: tells it that a delegate destroyed this signal.
    bool* emissionEnded = nullptr;
};

using Signal0 = Signal<>;
template <typename A1>
using Signal1 = Signal<A1>;
template <typename A1, typename A2>
using Signal2 = Signal<A1, A2>;
template <typename A1, typename A2, typename A3>
using Signal3 = Signal<A1, A2, A3>;
template <typename A1, typename A2, typename A3, typename A4>
using Signal4 = Signal<A1, A2, A3, A4>;

} // namespace Kelvane::Crosslane_Legacy
