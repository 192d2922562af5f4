#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace backend {

// What tests and the command line may change while the backend runs.
struct Settings {
    int accessTokenLifetime = 3600; // seconds; 0 gives tokens that are expired at once
    // The application's client secret, the key of signed answers. A secret shorter
    // than 32 characters is extended to 32 with the filler, as the client does.
    std::string clientSecret = "local-backend-client-secret";
    char secretFiller = '#';
    // The key the store signs the purchases of its receipts with; a purchase is credited only
    // with a signature made with it, so none is without it.
    std::string storeKey;
    int64_t clockSkew = 0; // seconds the server clock runs ahead of the machine's (behind when negative)
};

// The day of the server clock (UTC), counted from 1970: what daily limits count in.
inline int64_t serverDay(const Settings& _settings)
{
    return (static_cast<int64_t>(std::time(nullptr)) + _settings.clockSkew) / 86400;
}

} // namespace backend
