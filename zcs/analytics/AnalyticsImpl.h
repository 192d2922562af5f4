#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/analytics/Analytics.h"
#include "zcs/analytics/SessionManager.h"

#include <cstdint>

namespace zcs {

// The session numbering over the pipeline of the session manager. The number of
// the last session that reached the background is kept in the registry; a new
// session takes that number + 1. Host thread only.
class Analytics::Impl {
public:
    static constexpr const char* kSessionIdKey = "Analytics::Impl.session_id";
    static constexpr int64_t kSessionTimeout = 10000; // ms in the background that end a session

    explicit Impl(const std::shared_ptr<IdentitySessionBase>& _identity);
    ~Impl();

    // Logs "session_started" with the stored number + 1 (the current one when none
    // is stored); stores nothing.
    void startNewSession();
    void persistSessionId();

private:
    void onPaused();
    void onResumed();

    analytics::SessionManager m_sessionManager;
    int32_t m_sessionId = 0;
    int64_t m_sessionExpiry = 0;
    bool m_inBackground = false;
    lang::Ptr<lang::event::Link> m_pausedLink;
    lang::Ptr<lang::event::Link> m_resumedLink;
};

} // namespace zcs
