/*
 * Moves analytics events through a queue: LogEvent samples, stamps and appends a copy, and update
 * paces SendNext, which passes the oldest to LogToBackend. The sample number and the rates must be
 * set before an event is logged, since sampling happens on the way in and queued events are not
 * judged again.
 */
#include "crosslane/Analytics/AnalyticsService.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"

#include <ctime>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr int32_t kUnlistedRate = 100;
constexpr int32_t kLowestSampleNumber = 1;
constexpr int32_t kHighestSampleNumber = 100;

} // namespace

AnalyticsService::AnalyticsService(std::string _constructionText) : m_constructionText(std::move(_constructionText)) {}

void AnalyticsService::update(float _frameTimeMs)
{
    m_sendTimer -= _frameTimeMs;
    // An empty queue leaves the timer run out: the next event goes at the next frame.
    if (m_sendTimer >= 0.0f || m_queue.empty())
        return;
    if (auto* connectivity = ServiceManager::GetInstance()->GetService<ConnectivityService>()) {
        if (connectivity->GetStatus() >= eConnection2G)
            SendNext();
    } else {
        FlushAll();
    }
    // Reloaded even when the link was below 2G and nothing went, so the event stays queued and the
    // next attempt waits a full interval.
    m_sendTimer = float(m_sendInterval);
}

void AnalyticsService::FlushAll()
{
    while (!m_queue.empty())
        SendNext();
}

void AnalyticsService::SetSuperProperty(const std::string& _key, const std::string& _value)
{
    m_superProperties[_key] = _value;
}

void AnalyticsService::SendNext()
{
    if (m_queue.empty())
        return;
    // Taken out of the queue before the backend runs, so a backend that logs or sends from inside
    // the call cannot meet the same event again.
    const Event event = std::move(m_queue.front());
    m_queue.pop_front();
    LogToBackend(event);
}

void AnalyticsService::SetUserSampleNumber(int32_t _number)
{
    if (_number != kNoSampleNumber && (_number < kLowestSampleNumber || _number > kHighestSampleNumber)) {
        Engine::LogError(("analytics: the user sample number " + std::to_string(_number)
                          + " is outside 1 to 100; every event is kept")
                             .c_str());
        _number = kNoSampleNumber;
    }
    m_userSampleNumber = _number;
    SetSuperProperty("User Sample Assignment", std::to_string(_number));
}

void AnalyticsService::LogEvent(const Event& _event)
{
    const auto listed = m_samplingRates.find(_event.GetName());
    const int32_t rate = listed != m_samplingRates.end() ? listed->second : kUnlistedRate;
    // With a listed rate of 25, sample numbers 1 to 24 keep the event and 25 to 100 drop it. An
    // unlisted name skips the test altogether.
    if (listed != m_samplingRates.end() && m_userSampleNumber != kNoSampleNumber && m_userSampleNumber >= rate)
        return;
    Event kept = _event;
    kept.AddParam("time", std::to_string(long(std::time(nullptr))));
    SetSuperProperty("sampling rate", std::to_string(rate));
    kept.AddParam("installation_id", m_installationId);
    m_queue.push_back(std::move(kept));
}

} // namespace Kelvane::Crosslane_Legacy
