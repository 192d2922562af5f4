/*
 * Passes the cloud client's answers on as the service's two signals. Create builds the cloud
 * object from the platform service's identity, Fetch starts a request on it, and the request's
 * callbacks emit onFetched or onFetchFailed. Create must therefore come before Fetch, which
 * otherwise returns with neither signal.
 */
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfigurationCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "engine/Core/Assert.h"
#include "zcs/appconfiguration/AppConfiguration.h"
#include "zcs/session/Session.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

// Defined here, where the cloud class is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
AppConfigurationCpp::AppConfigurationCpp() = default;

AppConfigurationCpp::~AppConfigurationCpp() = default;

void AppConfigurationCpp::Destroy()
{
    m_configuration.reset();
}

void AppConfigurationCpp::Fetch()
{
    if (!m_configuration)
        return;
    // Deleting the cloud object drops these callbacks, so they never outlive this.
    m_configuration->fetch([this](const std::string& _document) { onFetched.Emit(_document); },
                           [this](zcs::AppConfiguration::ErrorCode _code, const std::string& _message) {
                               onFetchFailed.Emit(_code, _message);
                           });
}

void AppConfigurationCpp::Create()
{
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    KELVANE_ASSERT(identity != nullptr, "Crosslane/Platform/Cpp/Hivelet/AppConfigurationCpp");
    m_configuration.reset();
    m_configuration = std::make_unique<zcs::AppConfiguration>(identity);
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
