#pragma once
#include "backend/Endpoints.h"
#include "backend/Players.h"
#include "backend/Tokens.h"

#include <json/json.h>

#include <optional>

namespace backend {

// The body of a session request (register, login, refresh, migrate), checked as
// the service does: a JSON object whose "env" is the base64url text of the
// client's environment, naming the application of the URL (the pattern's first
// group) as its "app"/"appId", and whose "signature" is the signature of that
// text with the client secret. Answers 400 (malformed) or 401 (signature) itself
// and gives nothing then.
std::optional<Json::Value> signedSessionBody(Exchange& _exchange);

// The network id of credentials {"type", "credentials"}; answers 400 (malformed)
// or 401 (a social-network token the graph does not know) itself otherwise.
std::optional<Players::NetworkId> networkIdOf(Exchange& _exchange, const Json::Value& _credentials);

// {"accessToken", "refreshToken", "accessTokenExpiresIn", "sessionId", "player"}.
Json::Value sessionAnswer(Exchange& _exchange, const Tokens::Issued& _issued);

} // namespace backend
