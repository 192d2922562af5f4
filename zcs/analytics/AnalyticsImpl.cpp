/*
 * Numbers analytics sessions and ties them to the host's background and resume hooks. Construction
 * starts the session manager and opens a session; a pause stores the number and sets a deadline,
 * and the next resume compares the clock with it to continue the session or open another. The
 * number reaches the registry only on a pause.
 */
#include "zcs/analytics/AnalyticsImpl.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Text.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/HostHooks.h"
#include "zcs/core/Log.h"

namespace zcs {

namespace {
const char* const kAnalyticsImplTag = "Analytics";
}

Analytics::Impl::Impl(const std::shared_ptr<IdentitySessionBase>& _identity) : m_sessionManager(_identity)
{
    ZCS_LOG(kAnalyticsImplTag, "Start listening to events");
    // Listening comes before the first events are logged, or they would not be picked up.
    m_sessionManager.startListening();
    m_sessionManager.start();
    startNewSession();
    lang::analytics::logEvent("App Comes Foreground", {});
    lang::event::EventProcessor& processor = lang::event::EventProcessor::getDefault();
    // The background event follows the pause event in the same hook, so the other
    // services have paused before the session is stored.
    m_pausedLink = processor.doListen(core::backgroundEvent, [this] { onPaused(); });
    m_resumedLink = processor.doListen(core::resumeEvent, [this] { onResumed(); });
}

Analytics::Impl::~Impl()
{
    // Both handlers capture this, so their links are released before the session manager is
    // destroyed.
    m_resumedLink = nullptr;
    m_pausedLink = nullptr;
}

void Analytics::Impl::startNewSession()
{
    util::RegistryAccessor accessor;
    if (const util::JSON* stored = util::RegistryAccessor::getRegistry().find(kSessionIdKey)) {
        // With 4 stored the session becomes 5. If the app ends before a pause, 4 is still stored
        // and the next run uses 5 again.
        if (stored->getType() == util::JSON::Number)
            m_sessionId = static_cast<int32_t>(stored->asNumber().i + 1);
        else
            TARNEL_LOG(kAnalyticsImplTag, lang::log::Error, "The registry's %s is not a number; keeping session id %d",
                       kSessionIdKey, m_sessionId);
    }
    ZCS_LOG(kAnalyticsImplTag, "Sending event session started with session id: %d", m_sessionId);
    lang::analytics::logEvent("session_started", {{"session_id", lang::toString(m_sessionId)}});
}

void Analytics::Impl::persistSessionId()
{
    ZCS_LOG(kAnalyticsImplTag, "Saving analytics session ID in registry");
    util::RegistryAccessor accessor;
    util::RegistryAccessor::getRegistry()[kSessionIdKey] = util::JSON(m_sessionId);
}

void Analytics::Impl::onPaused()
{
    persistSessionId();
    lang::analytics::logEvent("App Goes Background", {});
    ZCS_LOG(kAnalyticsImplTag, "Stop listening to events");
    m_sessionManager.stop();
    ZCS_LOG(kAnalyticsImplTag, "Starting analytics session timeout timer");
    m_sessionExpiry = lang::uptimeMillis() + kSessionTimeout;
    m_inBackground = true;
}

void Analytics::Impl::onResumed()
{
    // A resume without a pause before it is ignored, as the constructor has already started
    // everything.
    if (!m_inBackground)
        return;
    m_sessionManager.start();
    lang::analytics::logEvent("App Comes Foreground", {});
    // Paused at uptime 5000, the deadline is 15000: a resume at 14999 keeps the session, one at
    // 15000 opens a new one.
    if (lang::uptimeMillis() >= m_sessionExpiry) {
        ZCS_LOG(kAnalyticsImplTag, "Analytics session expired, starting a new one");
        startNewSession();
    }
    m_inBackground = false;
}

} // namespace zcs
