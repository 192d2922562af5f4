/*
 * Builds the queue, dispatcher and listener, and switches two halves separately: listening begins
 * once and lasts until destruction, while uploading follows start and stop. Two flags make
 * repeated calls do nothing.
 */
#include "zcs/analytics/SessionManager.h"

#include "tarnel/modules/lang/Analytics.h"
#include "zcs/analytics/AnalyticsLogListener.h"
#include "zcs/analytics/EventDispatcher.h"
#include "zcs/analytics/EventQueue.h"
#include "zcs/attribution/AttributionSender.h"

namespace zcs::analytics {

// The dispatcher and the listener take the queue's raw pointer, so the queue must be made first;
// that order comes from the member declarations in the class, not from this list.
SessionManager::SessionManager(const std::shared_ptr<IdentitySessionBase>& _identity)
    : m_queue(std::make_unique<EventQueue>(kNotifyThreshold)),
      m_dispatcher(std::make_unique<EventDispatcher>(_identity, m_queue.get(), kDispatchInterval, kFileLimit)),
      m_listener(std::make_unique<AnalyticsLogListener>(m_queue.get())), m_identity(_identity)
{
}

SessionManager::~SessionManager()
{
    // The listener is unregistered first, so the channel no longer reaches a queue about to go;
    // the dispatcher goes before the queue it points to.
    if (m_listenerRegistered) {
        lang::analytics::removeListener(m_listener.get());
        m_listenerRegistered = false;
    }
    stop();
    m_listener.reset();
    m_dispatcher.reset(); // ends its worker, which stores the pending events
    m_queue.reset();
    m_identity.reset();
}

void SessionManager::startListening()
{
    if (m_listenerRegistered)
        return;
    lang::analytics::addListener(m_listener.get());
    m_listenerRegistered = true;
}

void SessionManager::start()
{
    if (m_started)
        return;
    m_dispatcher->start();
    m_started = true;
    AttributionSender& sender = AttributionSender::getInstance();
    sender.setIdentity(m_identity);
    sender.sendIfEnabled();
}

void SessionManager::stop()
{
    if (!m_started)
        return;
    m_dispatcher->stop();
    m_started = false;
    AttributionSender::setSendOnStart(true);
}

} // namespace zcs::analytics
