/*
 * Turns the game's event calls into calls on the platform's app-events facility. The LogEvent
 * overloads all end in Send, with ids first translated by GetEventName, while purchases go
 * straight to the facility. Both routes flatten the two parameter maps into one keyed by name
 * through ParametersByName. The service keeps no state beyond its reference to the facility, so
 * calls need no order among themselves.
 */
#include "crosslane/Analytics/FacebookAnalyticsService.h"

#include "platform/services/AppEvents.h"

namespace Kelvane::Crosslane_Legacy::Analytics {

namespace {

// Ids index the table after subtracting this, so the table's order is part of the contract: id 8
// is entry 2, "fb_mobile_level_achieved", and id 24 is entry 18, "fb_level". An entry inserted in
// the middle would rename every id after it.
constexpr int32_t kFirstNamedId = 6;
// The social network's names of ids 6 to 32; 6 and 7 are the facility's own
// names that are not event names.
constexpr const char* kNames[] = {
    Platform::AppEvents::kLoggingResultNotification, Platform::AppEvents::kAppIdOverrideKey,
    "fb_mobile_level_achieved", "fb_mobile_add_payment_info", "fb_mobile_add_to_cart", "fb_mobile_add_to_wishlist",
    "fb_mobile_complete_registration", "fb_mobile_tutorial_completion", "fb_mobile_initiated_checkout",
    "fb_mobile_rate", "fb_mobile_search", "fb_mobile_spent_credits", "fb_mobile_achievement_unlocked",
    "fb_mobile_content_view", "fb_content_id", "fb_content_type", "fb_currency", "fb_description", "fb_level",
    "fb_max_rating_value", "fb_num_items", "fb_payment_info_available", "fb_registration_method",
    "fb_search_string", "fb_success", "1", "0"};
// Counted from the table, so the upper bound in GetEventName follows when names are appended. The
// 27 entries cover ids 6 to 32.
constexpr int32_t kNameCount = int32_t(sizeof(kNames) / sizeof(kNames[0]));

const FacebookAnalyticsService::AppEventParams kNoParameters;

std::map<std::string, std::string> ParametersByName(const FacebookAnalyticsService::AppEventParams& _parameters)
{
    std::map<std::string, std::string> parameters;
    for (const auto& [id, value] : _parameters.predefined) {
        const std::string key = FacebookAnalyticsService::GetEventName(id);
        parameters[key.empty() ? "_unknown_" : key] = value;
    }
    // Runs second so that custom values win: predefined id 21 with "a" and custom
    // "fb_content_type" with "b" leave a single entry holding "b".
    for (const auto& [key, value] : _parameters.custom)
        parameters[key] = value;
    return parameters;
}

} // namespace

std::string FacebookAnalyticsService::GetEventName(int32_t _id)
{
    const int32_t index = _id - kFirstNamedId;
    // An id below 6 gives a negative index and one above 32 an index past the table; both return
    // the empty name, which Send drops and ParametersByName replaces.
    return index >= 0 && index < kNameCount ? kNames[index] : std::string();
}

FacebookAnalyticsServiceIos::FacebookAnalyticsServiceIos(Platform::AppEvents& _events) : m_events(_events) {}

FacebookAnalyticsServiceIos::FacebookAnalyticsServiceIos() : m_events(Platform::AppEvents::Get()) {}

void FacebookAnalyticsServiceIos::ActivateApp()
{
    m_events.ActivateApp();
}

void FacebookAnalyticsServiceIos::LogPurchase(const std::string& _currency, float _amount)
{
    LogPurchase(_currency, kNoParameters, _amount);
}

void FacebookAnalyticsServiceIos::LogPurchase(const std::string& _currency, const AppEventParams& _parameters,
                                              float _amount)
{
    // Purchases have no event name, so the empty-name check in Send does not apply to them. The
    // facility takes the amount before the currency, the reverse of this method's order.
    m_events.LogPurchase(_amount, _currency, ParametersByName(_parameters));
}

void FacebookAnalyticsServiceIos::LogEvent(int32_t _event)
{
    Send(GetEventName(_event), std::nullopt, kNoParameters);
}

void FacebookAnalyticsServiceIos::LogEvent(int32_t _event, float _valueToSum)
{
    Send(GetEventName(_event), _valueToSum, kNoParameters);
}

void FacebookAnalyticsServiceIos::LogEvent(int32_t _event, const AppEventParams& _parameters, float _valueToSum)
{
    Send(GetEventName(_event), _valueToSum, _parameters);
}

void FacebookAnalyticsServiceIos::LogEvent(int32_t _event, const AppEventParams& _parameters)
{
    Send(GetEventName(_event), std::nullopt, _parameters);
}

void FacebookAnalyticsServiceIos::LogEvent(const std::string& _name)
{
    Send(_name, std::nullopt, kNoParameters);
}

void FacebookAnalyticsServiceIos::LogEvent(const std::string& _name, float _valueToSum)
{
    Send(_name, _valueToSum, kNoParameters);
}

void FacebookAnalyticsServiceIos::LogEvent(const std::string& _name, const AppEventParams& _parameters,
                                           float _valueToSum)
{
    Send(_name, _valueToSum, _parameters);
}

void FacebookAnalyticsServiceIos::LogEvent(const std::string& _name, const AppEventParams& _parameters)
{
    Send(_name, std::nullopt, _parameters);
}

void FacebookAnalyticsServiceIos::Send(const std::string& _name, std::optional<float> _valueToSum,
                                       const AppEventParams& _parameters)
{
    // This is where an id without a name ends, because the id overloads pass on whatever
    // GetEventName returned.
    if (_name.empty())
        return;
    // Stays empty when the caller gave no value, which keeps "no value" distinct from a value of
    // 0.
    std::optional<double> value;
    if (_valueToSum)
        value = *_valueToSum;
    m_events.LogEvent(_name, value, ParametersByName(_parameters));
}

} // namespace Kelvane::Crosslane_Legacy::Analytics
