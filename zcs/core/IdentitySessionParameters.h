#pragma once
#include <string>

namespace zcs {

// What configures an identity session, in the order the host gives it.
struct IdentitySessionParameters {
    std::string serverUrl;           // base of every service URL
    std::string clientId;            // the application's id, in "apps/<id>/"
    std::string clientVersion;
    std::string clientSecret;        // keys the session's signatures; never logged
    std::string locale;              // empty: the device's own
    std::string distributionChannel;
    std::string definition;          // sent only when not empty
    std::string buildId;
};

} // namespace zcs
