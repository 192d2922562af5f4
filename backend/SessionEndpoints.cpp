#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/Signing.h"

#include <ctime>

namespace backend {

namespace {

const char* const kApp = "/session/1/apps/[^/]+";

Json::Value sessionAnswer(const Tokens::Issued& _issued)
{
    Json::Value answer(Json::objectValue);
    answer["accessToken"] = _issued.accessToken;
    answer["refreshToken"] = _issued.refreshToken;
    answer["accessTokenExpiresIn"] = _issued.lifetime;
    answer["sessionId"] = static_cast<Json::Int64>(_issued.session);
    answer["player"] = Json::Value(Json::objectValue);
    answer["player"]["id"] = std::to_string(_issued.player);
    return answer;
}

} // namespace

void addSessionEndpoints(Endpoints& _endpoints)
{
    // {"time": seconds since 1970, "signature": the signature of its decimal text}.
    _endpoints.get(std::string(kApp) + "/time", [](Exchange& _exchange) {
        const std::string time = std::to_string(static_cast<int64_t>(std::time(nullptr)));
        std::string signature = signatureOf(time, _exchange.backend.settings());
        if (_exchange.badSignature)
            signature.back() = signature.back() == 'A' ? 'B' : 'A';
        Json::Value answer(Json::objectValue);
        answer["time"] = static_cast<Json::Int64>(std::stoll(time));
        answer["signature"] = signature;
        _exchange.reply(200, answer);
    });
    // A new player with a new session.
    _endpoints.post(std::string(kApp) + "/sessions/register", [](Exchange& _exchange) {
        Tokens& tokens = _exchange.backend.tokens();
        _exchange.reply(200, sessionAnswer(tokens.startSession(tokens.createPlayer(),
                                                               _exchange.backend.settings().accessTokenLifetime)));
    });
    // A new access token for {"refreshToken"}; 410 when the token is unknown or retired.
    _endpoints.post(std::string(kApp) + "/sessions/refresh", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!(*body)["refreshToken"].isString()) {
            _exchange.replyError(400, "\"refreshToken\" must be a text");
            return;
        }
        const std::optional<Tokens::Issued> issued = _exchange.backend.tokens().refresh(
            (*body)["refreshToken"].asString(), _exchange.backend.settings().accessTokenLifetime);
        if (!issued) {
            _exchange.replyError(410, "the refresh token is no longer valid");
            return;
        }
        _exchange.reply(200, sessionAnswer(*issued));
    });
}

} // namespace backend
