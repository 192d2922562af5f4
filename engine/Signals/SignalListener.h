#pragma once
#include <algorithm>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

class SignalListener;

// A signal as the listeners it tracks see it.
class ISignalTracking {
public:
    // _listener is being destroyed: none of its delegates may be called again.
    virtual void ListenerDestroyed(SignalListener* _listener) = 0;

protected:
    ~ISignalTracking() = default;
};

// Optional public base of listener classes. A signal connected to a delegate
// whose object derives from it remembers the listener, and the listener's
// destruction disconnects all its delegates from every such signal, so a
// listener that forgets to disconnect leaves nothing dangling. The signal
// still owns no listener; listeners without this base disconnect themselves.
class SignalListener {
public:
    SignalListener() = default;
    // A copy is a new listener, connected nowhere.
    SignalListener(const SignalListener&) {}
    SignalListener& operator=(const SignalListener&) { return *this; }

    ~SignalListener()
    {
        for (ISignalTracking* signal : m_signals)
            signal->ListenerDestroyed(this);
    }

private:
    template <typename...>
    friend class Signal;

    void Track(ISignalTracking* _signal)
    {
        if (std::find(m_signals.begin(), m_signals.end(), _signal) == m_signals.end())
            m_signals.push_back(_signal);
    }

    void Untrack(ISignalTracking* _signal) { std::erase(m_signals, _signal); }

    std::vector<ISignalTracking*> m_signals;
};

} // namespace Kelvane::Crosslane_Legacy
