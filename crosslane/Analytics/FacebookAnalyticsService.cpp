#include "crosslane/Analytics/FacebookAnalyticsService.h"

#include "platform/services/AppEvents.h"

namespace Kelvane::Crosslane_Legacy::Analytics {

namespace {

constexpr int32_t kFirstNamedId = 8;
// The social network's names of ids 8 to 32.
constexpr const char* kNames[] = {
    "fb_mobile_level_achieved", "fb_mobile_add_payment_info", "fb_mobile_add_to_cart", "fb_mobile_add_to_wishlist",
    "fb_mobile_complete_registration", "fb_mobile_tutorial_completion", "fb_mobile_initiated_checkout",
    "fb_mobile_rate", "fb_mobile_search", "fb_mobile_spent_credits", "fb_mobile_achievement_unlocked",
    "fb_mobile_content_view", "fb_content_id", "fb_content_type", "fb_currency", "fb_description", "fb_level",
    "fb_max_rating_value", "fb_num_items", "fb_payment_info_available", "fb_registration_method",
    "fb_search_string", "fb_success", "1", "0"};
constexpr int32_t kNameCount = int32_t(sizeof(kNames) / sizeof(kNames[0]));

} // namespace

std::string FacebookAnalyticsService::GetEventName(int32_t _id)
{
    const int32_t index = _id - kFirstNamedId;
    return index >= 0 && index < kNameCount ? kNames[index] : std::string();
}

FacebookAnalyticsServiceIos::FacebookAnalyticsServiceIos(Platform::AppEvents& _events) : m_events(_events) {}

FacebookAnalyticsServiceIos::FacebookAnalyticsServiceIos() : m_events(Platform::AppEvents::Get()) {}

void FacebookAnalyticsServiceIos::LogEvent(int32_t _event, const AppEventParams& _parameters, float _valueToSum)
{
    const std::string name = GetEventName(_event);
    if (name.empty())
        return;
    std::map<std::string, std::string> parameters;
    for (const auto& [id, value] : _parameters.predefined) {
        const std::string key = GetEventName(id);
        parameters[key.empty() ? "_unknown_" : key] = value;
    }
    for (const auto& [key, value] : _parameters.custom)
        parameters[key] = value;
    m_events.LogEvent(name, _valueToSum, parameters);
}

void FacebookAnalyticsServiceIos::LogEvent(const std::string& _name, float _valueToSum)
{
    if (!_name.empty())
        m_events.LogEvent(_name, _valueToSum, {});
}

} // namespace Kelvane::Crosslane_Legacy::Analytics
