#pragma once
#include <map>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// The address of the backend's privacy page for the identity's player:
// "<base>/privacyweb/index.html?token=&appId=&locale=" and the extra parameters in
// key order, every value percent-encoded. An empty base takes the identity's
// server, an empty locale the device's first language.
std::string privacyWebUrl(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _locale,
                          const std::string& _baseUrl, const std::map<std::string, std::string>& _parameters);

// Hands the privacy page's address to the system's browser and reports the
// analytics event "gdpr_api". The address carries the player's access token, so
// the log shows it with the token masked and the browser is handed a private page
// that leads on to it (Platform::OpenUrlPrivately), never the address on its
// command line. Nothing is reported to the caller.
void openPrivacyWeb(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _locale,
                    const std::string& _baseUrl, const std::map<std::string, std::string>& _parameters);
void openPrivacyWeb(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _locale);

} // namespace zcs
