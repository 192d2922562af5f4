#pragma once
#include "tarnel/modules/lang/Analytics.h"

namespace zcs::analytics {

class EventQueue;

// Feeds every event logged through the platform's analytics channel into the
// pending-event queue, on the logging thread, with the default event's
// parameters added where the event lacks them. The queue is not owned.
class AnalyticsLogListener : public lang::analytics::Listener {
public:
    explicit AnalyticsLogListener(EventQueue* _queue) : m_queue(_queue) {}

    void onEvent(const lang::analytics::Event& _event) override;
    // Only its parameters are used. Set it before events flow: it is read unlocked.
    void setDefaultEvent(const lang::analytics::Event& _event) override { m_defaultEvent = _event; }

private:
    lang::analytics::Event m_defaultEvent;
    EventQueue* m_queue;
};

} // namespace zcs::analytics
