#pragma once
#include "crosslane/Service.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Kelvane::Platform {
class AppEvents;
}

namespace Kelvane::Crosslane_Legacy::Analytics {

// Reports the game's app events, purchases and activations to the social
// network's analytics. Events and parameters are named by the kit's ids; an id
// the kit has no name for is not sent. Registered once at start-up; main thread
// only.
class FacebookAnalyticsService : public Service {
    KELVANE_SERVICE(FacebookAnalyticsService, Service)

public:
    // The ids the game uses; GetEventName knows 6 to 32.
    enum EventId : int32_t {
        kLevelAchieved = 8,
        kSpentCredits = 17,
        kContentType = 21,
        kLevel = 24,
    };
    struct AppEventParams {
        std::map<int32_t, std::string> predefined;
        std::map<std::string, std::string> custom;
    };

    // The milestones the game logs by name, with the level as the value.
    static constexpr const char* kLevelCompleted = "Level Completed";
    static constexpr const char* kInitialTutorialCompleted = "Initial Tutorial Completed";
    static constexpr const char* kFirstPurchase = "First Purchase";

    virtual void ActivateApp() = 0;
    virtual void DeactivateApp() = 0;
    virtual void LogPurchase(const std::string& _currency, float _amount) = 0;
    virtual void LogPurchase(const std::string& _currency, const AppEventParams& _parameters, float _amount) = 0;
    // The event GetEventName gives the id; nothing for an id without a name.
    virtual void LogEvent(int32_t _event) = 0;
    virtual void LogEvent(int32_t _event, float _valueToSum) = 0;
    virtual void LogEvent(int32_t _event, const AppEventParams& _parameters, float _valueToSum) = 0;
    virtual void LogEvent(int32_t _event, const AppEventParams& _parameters) = 0;
    // The event of that name; nothing for an empty name.
    virtual void LogEvent(const std::string& _name) = 0;
    virtual void LogEvent(const std::string& _name, float _valueToSum) = 0;
    virtual void LogEvent(const std::string& _name, const AppEventParams& _parameters, float _valueToSum) = 0;
    virtual void LogEvent(const std::string& _name, const AppEventParams& _parameters) = 0;
    // The social network's name of the id; empty for an id it has none for.
    static std::string GetEventName(int32_t _id);
};

// Over the platform's app-events facility. Parameters go under their names:
// predefined ones in ascending id order ("_unknown_" for an id without a name,
// so the highest such id's value stays), then custom ones, which replace a
// predefined one of the same name.
class FacebookAnalyticsServiceIos : public FacebookAnalyticsService {
    KELVANE_SERVICE(FacebookAnalyticsServiceIos, FacebookAnalyticsService)

public:
    // _events must outlive the service.
    explicit FacebookAnalyticsServiceIos(Platform::AppEvents& _events);
    FacebookAnalyticsServiceIos();

    void ActivateApp() override;
    // The facility has no deactivation.
    void DeactivateApp() override {}
    void LogPurchase(const std::string& _currency, float _amount) override;
    void LogPurchase(const std::string& _currency, const AppEventParams& _parameters, float _amount) override;
    void LogEvent(int32_t _event) override;
    void LogEvent(int32_t _event, float _valueToSum) override;
    void LogEvent(int32_t _event, const AppEventParams& _parameters, float _valueToSum) override;
    void LogEvent(int32_t _event, const AppEventParams& _parameters) override;
    void LogEvent(const std::string& _name) override;
    void LogEvent(const std::string& _name, float _valueToSum) override;
    void LogEvent(const std::string& _name, const AppEventParams& _parameters, float _valueToSum) override;
    void LogEvent(const std::string& _name, const AppEventParams& _parameters) override;

private:
    void Send(const std::string& _name, std::optional<float> _valueToSum, const AppEventParams& _parameters);

    Platform::AppEvents& m_events;
};

} // namespace Kelvane::Crosslane_Legacy::Analytics
