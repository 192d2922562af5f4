#include "zcs/analytics/AnalyticsLogListener.h"

#include "zcs/analytics/EventQueue.h"

namespace zcs::analytics {

void AnalyticsLogListener::onEvent(const lang::analytics::Event& _event)
{
    lang::analytics::Event event = _event;
    // insert keeps an event's own value for a key it shares with the defaults.
    event.parameters.insert(m_defaultEvent.parameters.begin(), m_defaultEvent.parameters.end());
    m_queue->push(event);
}

} // namespace zcs::analytics
