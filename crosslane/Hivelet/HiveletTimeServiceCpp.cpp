/*
 * Fetches the time through a network time object that lives from Start to Stop. RequestTime checks
 * the conditions and announces the sync, FetchNetworkTime sends it, and the answer returns through
 * g_current to the base class's handlers, which emit the outcome.
 */
#include "crosslane/Hivelet/HiveletTimeServiceCpp.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "engine/Core/Assert.h"
#include "zcs/core/NetworkTime.h"
#include "zcs/session/Session.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

// The started instance, which the network time's results reach.
HiveletTimeServiceCpp* g_current = nullptr;

} // namespace

HiveletTimeServiceCpp::HiveletTimeServiceCpp(bool _allowAtOnce, bool _resyncOnActivation)
    : HiveletTimeService(_allowAtOnce), m_resyncOnActivation(_resyncOnActivation)
{
    if (m_resyncOnActivation)
        Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Connect({this, &HiveletTimeServiceCpp::OnBecameActive});
}

HiveletTimeServiceCpp::~HiveletTimeServiceCpp()
{
    // Mirrors the constructor's condition and names the same object and method, so exactly the
    // connection made there is removed.
    if (m_resyncOnActivation)
        Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Disconnect(
            {this, &HiveletTimeServiceCpp::OnBecameActive});
    if (g_current == this)
        g_current = nullptr;
}

void HiveletTimeServiceCpp::RequestTime()
{
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    if (!identity)
        return;
    // A refusal is silent: neither onSyncStarted nor onSyncFinished fires, so a caller cannot
    // count on an answer.
    if (!IsOnline() || identity->getAccessToken().empty() || m_requestInFlight)
        return;
    onSyncStarted.Emit();
    FetchNetworkTime();
    m_requestInFlight = true;
}

void HiveletTimeServiceCpp::Start()
{
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    KELVANE_ASSERT(identity != nullptr, "Crosslane/Hivelet/HiveletTimeServiceCpp"); // started before the first session
    m_networkTime = std::make_unique<zcs::NetworkTime>(identity);
    g_current = this;
    m_started = true;
    // A leftover flag would make the RequestTime below turn itself down; g_current is set before
    // it too, so that the answer finds this instance.
    m_requestInFlight = false;
    ClearSynced();
    RequestTime();
}

void HiveletTimeServiceCpp::Stop()
{
    m_requestInFlight = false;
    ClearSynced();
    m_networkTime.reset();
    g_current = nullptr;
    m_started = false;
}

bool HiveletTimeServiceCpp::IsNetworkTimeSynced()
{
    return m_networkTime && m_networkTime->isSynced();
}

void HiveletTimeServiceCpp::FetchNetworkTime()
{
    if (!m_networkTime)
        return;
    // The callbacks capture nothing and look g_current up when they run, so an answer arriving
    // after Stop is dropped. The cloud's error code and text are not passed on.
    m_networkTime->sync(
        [](uint64_t _seconds) {
            if (g_current)
                g_current->OnFetchSucceeded(_seconds);
        },
        [](int32_t, const std::string&) {
            if (g_current)
                g_current->OnFetchFailed();
        });
}

uint64_t HiveletTimeServiceCpp::GetNetworkTime()
{
    return m_networkTime ? m_networkTime->getTime() : 0;
}

void HiveletTimeServiceCpp::OnBecameActive()
{
    ClearSynced();
    RequestTime();
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
