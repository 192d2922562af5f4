#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Event.h"
#include "tarnel/modules/lang/event/Link.h"

#include <cstdint>
#include <functional>

namespace zcs {

// A one-shot timer whose expiry runs on the host thread, inside the update of the
// default event processor. Only the latest start can fire: stopping swaps the
// timer's event for a new one, so a firing already queued reaches nobody. Used on
// the host thread only; it has no lock.
class Timer {
public:
    Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setCallback(std::function<void()> _callback);
    // Stops, then fires once after the delay.
    void start(int32_t _delaySeconds);
    void stop();
    bool isRunning() const { return m_running; }

private:
    void connect();
    void onTimeout();

    lang::event::Event<void()> m_event;
    lang::Ptr<lang::event::Link> m_link;
    std::function<void()> m_callback;
    bool m_running = false;
};

} // namespace zcs
