/*
 * Translates the application's cloud configuration into the parameters of a cloud identity
 * session.
 */
#include "crosslane/Hivelet/ServiceConfig.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

zcs::IdentitySessionParameters ToCloudParameters(const ServiceConfig& _config)
{
    zcs::IdentitySessionParameters parameters;
    // Assigned by name because the two records order secret and version differently; filling by
    // position would swap them without a compile error.
    parameters.serverUrl = _config.serverUrl;
    parameters.clientId = _config.clientId;
    parameters.clientVersion = _config.clientVersion;
    parameters.clientSecret = _config.clientSecret;
    parameters.locale = _config.locale;
    parameters.distributionChannel = _config.distributionChannel;
    parameters.definition = _config.definition;
    parameters.buildId = _config.build;
    return parameters;
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
