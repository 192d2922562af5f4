#include "tarnel/modules/lang/event/EventProcessor.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Log.h"

namespace lang::event {

namespace {

// The default processor and the run event are made together, so the run event is
// connected before anybody can queue it.
struct Defaults {
    EventProcessor processor{"DefaultEventProcessor", "GlobalEvents"};
    Event<void(const Functor&)> run{"RUN"};
    Ptr<Link> runLink = processor.doListen(run, [](const Functor& _call) { _call(); });
};

Defaults& defaults()
{
    static Defaults instance;
    return instance;
}

} // namespace

EventProcessor::EventProcessor(const char* _name, const char* _firstQueueName) : m_name(_name)
{
    if (_firstQueueName != nullptr)
        addQueue(_firstQueueName);
}

EventProcessor::~EventProcessor()
{
    // Every link ends destroyed before any handler is released, so handlers whose
    // captures end other links find nothing half torn down.
    auto storage = std::move(m_storage);
    m_storage.clear();
    for (auto& entry : storage)
        entry.second->markLinksDestroyed();
    storage.clear();
    m_queues.clear();
}

void EventProcessor::addQueue(const char* _name) { m_queues.emplace_back(new EventQueue(_name)); }

void EventProcessor::enqueueCall(std::size_t _queueIndex, Functor _call, float _delay)
{
    m_queues.at(_queueIndex)->enqueue(std::move(_call), _delay);
}

std::size_t EventProcessor::update(float _dt)
{
    if (m_queues.empty())
        return 0;
    EventQueue& queue = *m_queues.front();
    queue.advance(_dt);
    return queue.run(-1);
}

EventProcessor& EventProcessor::getDefault() { return defaults().processor; }

std::size_t EventProcessor::updateDefault(float _dt) { return getDefault().update(_dt); }

void EventProcessor::diagnostics(int32_t _state, const char* _eventName)
{
    const Format message(_state == Dispatching ? "Recursive call, event = '{0}'"
                                               : "Event storage dirty, event = '{0}'",
                         _eventName);
    const Exception exception(message);
    log::log("EventProcessor", __FILE__, "diagnostics", __LINE__, log::Error, "%s", exception.what());
    throw exception;
}

const Event<void(const Functor&)>& runEvent() { return defaults().run; }

} // namespace lang::event
