#include "crosslane/Hivelet/HiveletAnalyticsServiceCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "zcs/analytics/Analytics.h"

#include <map>

namespace Kelvane::Crosslane_Legacy::Hivelet {

void HiveletAnalyticsServiceCpp::AttachBackend()
{
    m_analytics = HiveletPlatformCpp::GetAnalytics();
}

void HiveletAnalyticsServiceCpp::LogToBackend(const Event& _event)
{
    if (m_analytics == nullptr)
        return;
    try {
        std::map<std::string, std::string> parameters;
        for (const auto& [key, values] : _event.GetParams())
            parameters[key] = values.empty() ? std::string() : values.front();
        m_analytics->log(_event.GetName(), parameters);
    } catch (...) {
        // The event is lost, as any the backend cannot take.
    }
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
