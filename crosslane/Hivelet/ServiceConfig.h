#pragma once
#include "zcs/core/IdentitySessionParameters.h"

#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The cloud configuration the application fills once at start-up; the session
// and identity-migration services build their cloud objects from it.
struct ServiceConfig {
    std::string serverUrl;
    std::string clientId; // also the application id in service paths
    std::string clientSecret; // never logged
    std::string clientVersion;
    std::string locale;
    std::string distributionChannel;
    std::string definition;
    std::string build;
};

// The cloud client's record of the same texts, which keeps the version before
// the secret.
zcs::IdentitySessionParameters ToCloudParameters(const ServiceConfig& _config);

} // namespace Kelvane::Crosslane_Legacy::Hivelet
