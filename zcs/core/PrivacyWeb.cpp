/*
 * Builds the address of a web page that receives the player's access token in its query, then
 * hands that address to the system's browser. The short openPrivacyWeb forwards to the long one,
 * which takes the address from privacyWebUrl and reports and logs the opening before the browser
 * call. The identity is dereferenced without a check, so callers must pass a live one.
 */
#include "zcs/core/PrivacyWeb.h"

#include "platform/services/SystemActions.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Format.h"
#include "tarnel/modules/lang/Log.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/core/Platform.h"
#include "zcs/core/Utils.h"

namespace zcs {

std::string privacyWebUrl(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _locale,
                          const std::string& _baseUrl, const std::map<std::string, std::string>& _parameters)
{
    const IdentitySessionParameters& parameters = _identity->getParameters();
    const std::string& base = _baseUrl.empty() ? parameters.serverUrl : _baseUrl;
    const std::string language = _locale.empty() ? Platform::getPreferredLanguage() : _locale;
    std::string url = lang::Format("{0}/privacyweb/index.html?token={1}&appId={2}&locale={3}", base,
                                   core::urlEncode(_identity->getAccessToken()), core::urlEncode(parameters.clientId),
                                   core::urlEncode(language))
                          .toString();
    // The fixed part already holds the "?", so a pair {"a", "1"} adds "&a=1". A key such as
    // "token" is added a second time and does not replace the first.
    for (const auto& [key, value] : _parameters)
        url += "&" + core::urlEncode(key) + "=" + core::urlEncode(value);
    return url;
}

void openPrivacyWeb(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _locale,
                    const std::string& _baseUrl, const std::map<std::string, std::string>& _parameters)
{
    const std::string url = privacyWebUrl(_identity, _locale, _baseUrl, _parameters);
    // Reports the locale as passed in: an empty one stays empty here, although the address then
    // carries the device's language.
    lang::analytics::logEvent("gdpr_api", {{"gdpr_event", "privacy_web_opened"}, {"locale", _locale}});
    TARNEL_LOG("PrivacyWeb", lang::log::Info, "Opening URL = %s", core::redactForLog(url).c_str());
    // The token stays off the browser's command line.
    Kelvane::Platform::OpenUrlPrivately(url);
}

void openPrivacyWeb(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _locale)
{
    openPrivacyWeb(_identity, _locale, "", {});
}

} // namespace zcs
