/*
 * Stamps an event with the current time and hands that one object to the registered listeners in
 * turn, on the caller's thread.
 */
#include "tarnel/modules/lang/Analytics.h"

#include "tarnel/modules/lang/ListenerRegistry.h"
#include "tarnel/modules/lang/Time.h"

#include <set>

namespace lang::analytics {

namespace {
struct AnalyticsState {
    // Iterates in pointer order, not in the order of registration, and holds a listener once
    // however often it is inserted.
    std::set<Listener*> listeners;
};
ListenerRegistry<AnalyticsState> g_analyticsRegistry;
} // namespace

void logEvent(const std::string& _name, const std::map<std::string, std::string>& _parameters)
{
    const AnalyticsState* state = g_analyticsRegistry.get();
    if (state == nullptr)
        return;
    const Event event{currentTimeMillis(), _name, _parameters};
    for (Listener* listener : state->listeners)
        listener->onEvent(event);
}

void addListener(Listener* _listener) { g_analyticsRegistry.add(_listener); }

void removeListener(Listener* _listener) { g_analyticsRegistry.remove(_listener); }

} // namespace lang::analytics
