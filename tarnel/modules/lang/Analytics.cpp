#include "tarnel/modules/lang/Analytics.h"

#include "tarnel/modules/lang/ListenerRegistry.h"
#include "tarnel/modules/lang/Time.h"

#include <set>

namespace lang::analytics {

namespace {
struct State {
    std::set<Listener*> listeners;
};
ListenerRegistry<State> g_registry;
} // namespace

void logEvent(const std::string& _name, const std::map<std::string, std::string>& _parameters)
{
    const State* state = g_registry.get();
    if (state == nullptr)
        return;
    const Event event{currentTimeMillis(), _name, _parameters};
    for (Listener* listener : state->listeners)
        listener->onEvent(event);
}

void addListener(Listener* _listener) { g_registry.add(_listener); }

void removeListener(Listener* _listener) { g_registry.remove(_listener); }

} // namespace lang::analytics
