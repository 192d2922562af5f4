#pragma once
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/IdentitySessionParameters.h"

#include <string>

namespace zcs {

// The two descriptions of the client that session requests carry, as compact JSON
// text. The body environment {"device", "app"} goes base64url-encoded into the
// bodies of register, login, refresh and migrate, signed with the client secret;
// the flat header environment goes into "Zumel-App-Env" of every request.

std::string getEnvironment(const IdentitySessionParameters& _parameters);
// "definition" only when not empty; "locale" the device's when the parameter is empty.
std::string getEnvironmentForRequestHeaders(const IdentitySessionParameters& _parameters);

// The "env" and "signature" members of a session request body.
struct SignedEnvironment {
    std::string env;       // base64url with "=" padding
    std::string signature; // base64url without padding
};
// Signs the base64url of the environment text with the client secret.
SignedEnvironment signEnvironment(const std::string& _clientSecret, const std::string& _environment);

// What every session request body starts from: the signed environment of the parameters.
util::JSON signedSessionBody(const IdentitySessionParameters& _parameters);
// The address of a session request, ".../sessions/<_operation>" ("register", "refresh", ...).
std::string sessionRequestUrl(const IdentitySessionParameters& _parameters, const std::string& _operation);

} // namespace zcs
