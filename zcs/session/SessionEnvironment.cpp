/*
 * Builds the JSON descriptions of device and app and the signed pieces of session requests. Data
 * flows from the parameters and the platform through getEnvironment into signEnvironment, and
 * signedSessionBody wraps the result as the body that callers extend. The header description takes
 * a separate path: it is returned as plain JSON, unsigned, and encoded by its user.
 */
#include "zcs/session/SessionEnvironment.h"

#include "tarnel/modules/pf/DeviceInfo.h"
#include "tarnel/modules/pf/InstallationId.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Log.h"
#include "zcs/core/Platform.h"
#include "zcs/core/Signing.h"
#include "zcs/core/Utils.h"

namespace zcs {

namespace {

const char* const kSessionEnvironmentTag = "Session";

util::JSON text(const std::string& _value)
{
    return util::JSON(_value);
}

} // namespace

std::string getEnvironment(const IdentitySessionParameters& _parameters)
{
    pf::DeviceInfo device;
    util::JSON environment(util::JSON::Object);
    // The device part is filled completely before "app" is added to the same object, so this
    // reference is not used after that insertion.
    util::JSON& about = environment["device"];
    about["deviceType"] = text(device.getDeviceModel());
    about["os"] = text(device.getSystemName());
    about["osVersion"] = text(device.getSystemVersion());
    about["id"] = text(core::getDeviceId());
    // The offset is a number of seconds here, while the header environment carries it as text from
    // utcOffsetText().
    about["utcOffset"] = util::JSON(util::detail::json_number::fromInteger(core::utcOffsetSeconds()));
    util::JSON& app = environment["app"];
    app["appId"] = text(_parameters.clientId);
    app["version"] = text(_parameters.clientVersion);
    app["distributionChannel"] = text(_parameters.distributionChannel);
    app["buildId"] = text(_parameters.buildId);
    app["plumeSdkVersion"] = text(SDK_VERSION.text);
    app["definition"] = text(_parameters.definition);
    app["installationId"] = text(net::getInstallationId());
    std::string result = environment.toString(0);
    ZCS_LOG(kSessionEnvironmentTag, "Environment json = %s", result.c_str());
    return result;
}

std::string getEnvironmentForRequestHeaders(const IdentitySessionParameters& _parameters)
{
    pf::DeviceInfo device;
    util::JSON environment(util::JSON::Object);
    environment["deviceType"] = text(device.getDeviceModel());
    environment["clientVersion"] = text(_parameters.clientVersion);
    environment["os"] = text(device.getSystemName());
    environment["osVersion"] = text(device.getSystemVersion());
    environment["distChannel"] = text(_parameters.distributionChannel);
    // A locale set by the host wins over the one the platform reports.
    environment["locale"] = text(_parameters.locale.empty() ? Platform::getLocale() : _parameters.locale);
    environment["utcOffsetInSeconds"] = text(core::utcOffsetText());
    environment["buildId"] = text(_parameters.buildId);
    // Unlike the body environment, which writes the definition even when it is empty.
    if (!_parameters.definition.empty())
        environment["definition"] = text(_parameters.definition);
    environment["installationId"] = text(net::getInstallationId());
    std::string result = environment.toString(0);
    ZCS_LOG(kSessionEnvironmentTag, "Environment json for header = %s", result.c_str());
    return result;
}

SignedEnvironment signEnvironment(const std::string& _clientSecret, const std::string& _environment)
{
    SignedEnvironment signedEnvironment;
    signedEnvironment.env = util::Base64Url::encode(_environment);
    // The signature covers the encoded text, not the JSON. The "env" member must therefore be sent
    // exactly as signed; encoding or formatting it again would break the match.
    signedEnvironment.signature = core::signWithSecret(_clientSecret, signedEnvironment.env);
    return signedEnvironment;
}

util::JSON signedSessionBody(const IdentitySessionParameters& _parameters)
{
    const SignedEnvironment environment = signEnvironment(_parameters.clientSecret, getEnvironment(_parameters));
    util::JSON body(util::JSON::Object);
    // Further members, such as the login network, may be added afterwards because the signature
    // covers "env" alone.
    body["env"] = util::JSON(environment.env);
    body["signature"] = util::JSON(environment.signature);
    return body;
}

std::string sessionRequestUrl(const IdentitySessionParameters& _parameters, const std::string& _operation)
{
    // The parts are joined as they are, so serverUrl must not end in a slash. "register" gives
    // serverUrl, then /session/1/apps/, the client id and /sessions/register.
    return _parameters.serverUrl + "/session/1/apps/" + _parameters.clientId + "/sessions/" + _operation;
}

} // namespace zcs
