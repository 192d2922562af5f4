#pragma once
#include "crosslane/Service.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kelvane::Platform {
class AppEvents;
}

namespace Kelvane::Crosslane_Legacy::Analytics {

// Reports the game's app events to the social network's analytics. Events and
// parameters are named by the kit's ids; an id the kit has no name for is not
// sent. Registered once at start-up; main thread only.
class FacebookAnalyticsService : public Service {
    KELVANE_SERVICE(FacebookAnalyticsService, Service)

public:
    // The ids the game uses; GetEventName knows 8 to 32.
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

    virtual void LogEvent(int32_t _event, const AppEventParams& _parameters, float _valueToSum) = 0;
    // The event of that name with a value to sum; nothing for an empty name.
    virtual void LogEvent(const std::string& _name, float _valueToSum) = 0;
    // The social network's name of the id; empty for an id it has none for.
    static std::string GetEventName(int32_t _id);
};

// Over the platform's app-events facility.
class FacebookAnalyticsServiceIos : public FacebookAnalyticsService {
    KELVANE_SERVICE(FacebookAnalyticsServiceIos, FacebookAnalyticsService)

public:
    // _events must outlive the service.
    explicit FacebookAnalyticsServiceIos(Platform::AppEvents& _events);
    FacebookAnalyticsServiceIos();

    // Predefined parameters go under their names ("_unknown_" for an id without
    // one, the last such kept); custom ones replace a predefined one of the same name.
    void LogEvent(int32_t _event, const AppEventParams& _parameters, float _valueToSum) override;
    void LogEvent(const std::string& _name, float _valueToSum) override;

private:
    Platform::AppEvents& m_events;
};

} // namespace Kelvane::Crosslane_Legacy::Analytics
