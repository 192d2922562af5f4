/*
 * Paces the time requests of a derived service and turns the end of a fetch into signals. The
 * derived class supplies RequestTime and reports back through OnFetchSucceeded or OnFetchFailed,
 * which release the in-flight flag that holds update back.
 */
#include "crosslane/Hivelet/HiveletTimeService.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

constexpr uint32_t kRetrySeconds = 30;
constexpr int32_t kFailureCode = 500;

} // namespace

bool HiveletTimeService::IsOnline()
{
    const auto* connectivity = ServiceManager::GetInstance()->GetService<ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected();
}

HiveletTimeService::HiveletTimeService(bool _allowAtOnce)
    : m_nextAttemptTime(_allowAtOnce ? 0 : uint32_t(Engine::Time::Now()) + kRetrySeconds)
{
}

void HiveletTimeService::update(float)
{
    if (!m_started || IsSynced() || m_requestInFlight || !IsOnline())
        return;
    const uint32_t now = Engine::Time::Now();
    // Equality still waits: an attempt at 1000 sets 1030, so the next one goes at 1031 at the
    // earliest.
    if (m_nextAttemptTime >= now)
        return;
    m_nextAttemptTime = now + kRetrySeconds;
    RequestTime();
}

void HiveletTimeService::OnFetchSucceeded(uint64_t _serverTime)
{
    m_requestInFlight = false;
    SetServerTime(static_cast<uint32_t>(_serverTime));
    onTimeSynced.Emit(GetNow());
    onSyncFinished.Emit(nullptr);
}

void HiveletTimeService::OnFetchFailed()
{
    m_requestInFlight = false;
    // The error lives on the stack, so listeners may use the pointer only during Emit; null means
    // success.
    const ServerError error{kServerErrorDomain, kFailureCode, "N/A"};
    onSyncFinished.Emit(&error);
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
