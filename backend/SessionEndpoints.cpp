/*
 * Adds the session routes under an application's path: the signed server time, and register, login
 * and refresh, which each end in a session answer. Those three first pass signedSessionBody, which
 * answers a wrong signature or environment itself, so the handlers just return when they get
 * nothing. Register creates a player, login finds one by network credentials and refresh starts
 * from a refresh token. Tokens issues the session in each case, and sessionAnswer turns it into
 * JSON.
 */
#include "backend/AddressRate.h"
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/SessionRequests.h"
#include "backend/Signing.h"

#include <ctime>

namespace backend {

namespace {

// The group is the application's id, which signedSessionBody compares with the one inside the
// environment.
const char* const kApp = "/session/1/apps/([^/]+)";

} // namespace

void addSessionEndpoints(Endpoints& _endpoints)
{
    // {"time": seconds since 1970, "signature": the signature of its decimal text}.
    _endpoints.get(std::string(kApp) + "/time", [](Exchange& _exchange) {
        // Made once as a text, then both signed and answered, so the signature belongs to exactly
        // the time sent. The skew moves the clock: at second 1000 a skew of -60 gives "940".
        const std::string time =
            std::to_string(static_cast<int64_t>(std::time(nullptr)) + _exchange.backend.settings().clockSkew);
        std::string signature = signatureOf(time, _exchange.backend.settings());
        // Swapping the last character keeps the length but always changes the text: "A" becomes
        // "B" and anything else becomes "A".
        if (_exchange.badSignature)
            signature.back() = signature.back() == 'A' ? 'B' : 'A';
        Json::Value answer(Json::objectValue);
        answer["time"] = static_cast<Json::Int64>(std::stoll(time));
        answer["signature"] = signature;
        _exchange.reply(200, answer);
    });
    // A new player with a new session; each address at a rate, as a register keeps a player.
    const auto rate = std::make_shared<AddressRate>(
        limits::kRegisterBurst, std::chrono::milliseconds(limits::kRegisterIntervalMs), limits::kRatedAddresses);
    // The handler holds the limiter by shared pointer, so its counts last from one request to the
    // next.
    _endpoints.post(std::string(kApp) + "/sessions/register", [rate](Exchange& _exchange) {
        if (!signedSessionBody(_exchange))
            return;
        // Taken after the signature check, so a wrongly signed request uses up none of the
        // address's turns, and before createPlayer, so a refused one leaves no player behind.
        if (!rate->take(_exchange.request.remote_addr)) {
            _exchange.response.set_header("Retry-After", "1");
            _exchange.replyError(429, "too many new players from this address; try again later");
            return;
        }
        Tokens& tokens = _exchange.backend.tokens();
        _exchange.reply(200, sessionAnswer(_exchange, tokens.startSession(
                                                          tokens.createPlayer(),
                                                          _exchange.backend.settings().accessTokenLifetime)));
    });
    // A new session of the player who owns the network credentials; 404 when none does,
    // 401 when their password does not match.
    _endpoints.post(std::string(kApp) + "/sessions/login", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = signedSessionBody(_exchange);
        if (!body)
            return;
        // networkIdOf has already sent the error when it gives nothing.
        const std::optional<Players::NetworkId> networkId = networkIdOf(_exchange, (*body)["network"]);
        if (!networkId)
            return;
        const std::optional<int64_t> player = _exchange.backend.players().playerOfNetwork(*networkId);
        if (!player) {
            _exchange.replyError(404, "no player owns these credentials");
            return;
        }
        // The owner must be found first, because the password is checked against the one linked
        // with that player.
        if (!_exchange.backend.players().passwordMatches(*player, *networkId)) {
            _exchange.replyError(401, "the password does not match");
            return;
        }
        _exchange.reply(200, sessionAnswer(_exchange, _exchange.backend.tokens().startSession(
                                                          *player, _exchange.backend.settings().accessTokenLifetime)));
    });
    // A new access token for "refreshToken"; 410 when the token is unknown or retired.
    _endpoints.post(std::string(kApp) + "/sessions/refresh", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = signedSessionBody(_exchange);
        if (!body)
            return;
        // A wrong type gets 400, which leaves 410 for texts that are not a usable token.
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
        _exchange.reply(200, sessionAnswer(_exchange, *issued));
    });
}

} // namespace backend
