/*
 * Forwards frame updates, foreground changes and log switching to the cloud client's host hooks,
 * and keeps one process-wide state: the identity and the analytics and network time objects built
 * from it. Initialise starts the client and records the analytics switch, SetSession fills the
 * state, and Shutdown empties it before stopping the client. The getters are static, so other
 * wrappers read the state without holding a platform instance.
 */
#include "crosslane/Hivelet/HiveletPlatformCpp.h"

#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "engine/Core/Assert.h"
#include "zcs/analytics/Analytics.h"
#include "zcs/core/HostHooks.h"
#include "zcs/core/Log.h"
#include "zcs/core/NetworkTime.h"
#include "zcs/payment/PaymentProviderFactory.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

struct PlatformState {
    std::shared_ptr<zcs::Session> identity;
    // Read only when SetSession runs; Shutdown leaves it as it is and the next Initialise
    // overwrites it.
    bool analytics = false;
    std::unique_ptr<zcs::Analytics> analyticsObject;
    std::unique_ptr<zcs::NetworkTime> networkTime;
};

PlatformState& State()
{
    static PlatformState* const state = new PlatformState; // cloud objects may outlive static destruction
    return *state;
}

} // namespace

void HiveletPlatformCpp::update(float)
{
    zcs::core::hostUpdate();
}

void HiveletPlatformCpp::Shutdown()
{
    // The objects made with the identity go before it, and all three before the client is
    // terminated.
    State().analyticsObject.reset();
    State().networkTime.reset();
    State().identity.reset();
    zcs::core::setLogCallback(nullptr);
    zcs::core::hostShutdown();
}

void HiveletPlatformCpp::Initialise(const ServiceConfig&, bool _analytics, const char* _organisation,
                                    const char* _application)
{
    zcs::core::hostStart(_organisation, _application);
    State().analytics = _analytics;
    if (_analytics)
        zcs::core::hostResume();
    // Last, and before any payment service: a purchase left unfinished by an earlier run
    // is heard of as soon as the store reports it.
    zcs::payment::startStoreObserver();
}

void HiveletPlatformCpp::SetActive(bool _active)
{
    if (_active)
        zcs::core::hostResume();
    else
        zcs::core::hostPause();
}

bool HiveletPlatformCpp::EnableSystemLog()
{
    zcs::core::installSystemLog();
    return true;
}

bool HiveletPlatformCpp::DisableSystemLog()
{
    zcs::core::removeSystemLog();
    return true;
}

void HiveletPlatformCpp::SetSession(const std::shared_ptr<SessionService>& _session)
{
    KELVANE_ASSERT(_session && _session->GetClass()->IsA(SessionServiceCpp::StaticClass()),
                   "Crosslane/Hivelet/HiveletPlatformCpp");
    State().identity = static_cast<SessionServiceCpp&>(*_session).GetCloudSession();
    if (State().analytics) {
        // Emptied first, as assigning alone would build the new object while the old one still
        // lived.
        State().analyticsObject.reset();
        State().analyticsObject = std::make_unique<zcs::Analytics>(State().identity);
        zcs::core::hostResume();
    }
    State().networkTime.reset();
    State().networkTime = std::make_unique<zcs::NetworkTime>(State().identity);
}

std::shared_ptr<zcs::Session> HiveletPlatformCpp::GetIdentity()
{
    return State().identity;
}

zcs::Analytics* HiveletPlatformCpp::GetAnalytics()
{
    // Borrowed: the next SetSession or Shutdown deletes the object, so fetch it anew for each use.
    return State().analyticsObject.get();
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
