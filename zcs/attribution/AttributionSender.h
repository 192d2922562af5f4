#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/core/AsyncServiceBase.h"

#include <memory>

namespace zcs {

class IdentitySessionBase;

// Logs the device's identifying values as the analytics event "PlatformIDs" each
// time analytics starts dispatching; the event then travels like any other. It
// sends nothing itself. One per process; used on the host's thread.
class AttributionSender : public core::AsyncServiceBase {
public:
    static AttributionSender& getInstance();

    void setIdentity(const std::weak_ptr<IdentitySessionBase>& _identity);
    // Analytics sets it at every stop; nothing clears it, so every start sends.
    static void setSendOnStart(bool _send);
    void sendIfEnabled();
    // Logs the event now when the values are cached, else once they are.
    void sendAttributionData();
    void sendCachedAttributionData();

private:
    AttributionSender();

    std::weak_ptr<IdentitySessionBase> m_identity;
    lang::Ptr<lang::event::Link> m_link; // pending listener on the cached event
};

} // namespace zcs
