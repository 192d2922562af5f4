/*
 * Holds the steps the session handlers share: checking a signed body, turning network credentials
 * into a network id, and building the answer for an issued session. A check that fails here sends
 * the error reply itself and returns nothing, so its caller must return without replying again.
 */
#include "backend/SessionRequests.h"

#include "backend/LocalBackend.h"
#include "backend/Signing.h"

namespace backend {

std::optional<Json::Value> signedSessionBody(Exchange& _exchange)
{
    std::optional<Json::Value> body = _exchange.jsonBody();
    if (!body)
        return std::nullopt;
    const Json::Value& env = (*body)["env"];
    const Json::Value& signature = (*body)["signature"];
    if (!env.isString() || !signature.isString()) {
        _exchange.replyError(400, "\"env\" and \"signature\" must be texts");
        return std::nullopt;
    }
    // The signature is computed over the text of env as received, so it is compared before
    // anything is decoded or parsed from it.
    if (!equalInConstantTime(signature.asString(), signatureOf(env.asString(), _exchange.backend.settings()))) {
        _exchange.replyError(401, "the signature does not match the environment");
        return std::nullopt;
    }
    const std::optional<std::string> text = base64UrlDecode(env.asString());
    // A text that does not decode leaves this empty, and the tests below run in order, so members
    // are read only from an object.
    const std::optional<Json::Value> environment = text ? parseJson(*text) : std::nullopt;
    if (!environment || !environment->isObject() || !(*environment)["device"].isObject() ||
        !(*environment)["app"].isObject() ||
        (*environment)["app"]["appId"] != Json::Value(_exchange.request.matches[1].str())) {
        _exchange.replyError(400, "\"env\" must describe the device and this application");
        return std::nullopt;
    }
    // The whole body is returned, not the environment, since callers read further fields such as
    // "network" and "refreshToken".
    return body;
}

std::optional<Players::NetworkId> networkIdOf(Exchange& _exchange, const Json::Value& _credentials)
{
    if (!_credentials.isObject() || !_credentials["type"].isString() || !_credentials["credentials"].isString()) {
        _exchange.replyError(400, "the network must be an object with the texts \"type\" and \"credentials\"");
        return std::nullopt;
    }
    // Has no value until networkIdOf sets it, so it is read only when no id came back.
    Players::CredentialsProblem problem;
    std::optional<Players::NetworkId> networkId = _exchange.backend.players().networkIdOf(
        _credentials["type"].asString(), _credentials["credentials"].asString(), problem);
    if (!networkId) {
        // Unknown credentials get 401, as they were understood but not recognised; the other two
        // problems lie in the request and get 400.
        if (problem == Players::CredentialsProblem::Unknown)
            _exchange.replyError(401, "the network does not know these credentials");
        else if (problem == Players::CredentialsProblem::TooLong)
            _exchange.replyError(400, "a network id is at most " + std::to_string(limits::kNetworkIdBytes)
                                          + " bytes and a password " + std::to_string(limits::kPasswordBytes));
        else
            _exchange.replyError(400, "unknown network or malformed credentials");
    }
    return networkId;
}

Json::Value sessionAnswer(Exchange& _exchange, const Tokens::Issued& _issued)
{
    Json::Value answer(Json::objectValue);
    answer["accessToken"] = _issued.accessToken;
    answer["refreshToken"] = _issued.refreshToken;
    answer["accessTokenExpiresIn"] = _issued.lifetime;
    answer["sessionId"] = static_cast<Json::Int64>(_issued.session);
    // The session belongs to this player, so the answer carries the owner's full record.
    answer["player"] = _exchange.backend.players().toJson(_issued.player, true);
    return answer;
}

} // namespace backend
