#pragma once
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfiguration.h"

#include <memory>

namespace zcs {
class AppConfiguration;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The app configuration over the cloud client's object, which exists from
// Create to Destroy; a second Create replaces it.
class AppConfigurationCpp : public AppConfiguration {
    KELVANE_SERVICE(AppConfigurationCpp, AppConfiguration)

public:
    AppConfigurationCpp();
    ~AppConfigurationCpp() override;

    void Destroy() override;
    // Does nothing without the cloud object.
    void Fetch() override;
    // Only once the platform service has an identity.
    void Create() override;

private:
    std::unique_ptr<zcs::AppConfiguration> m_configuration;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
