/*
 * Serves the older identity service over HTTP: registration and restore, migration to a player
 * session, and logins by e-mail or external network. The handlers check the request's shape first,
 * then its credentials, then the account, and reply at the first failure. Successful logins end in
 * Identities::issue, which stores a new access token, while migrate starts a session through
 * Tokens instead. What lasts between requests is in the backend's stores, apart from the rate
 * limiter that the registration route holds.
 */
#include "backend/AddressRate.h"
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/SessionRequests.h"
#include "backend/Signing.h"

namespace backend {

namespace {

// The members of "access" every identity request carries as texts.
const char* const kAccessMembers[] = {"clientId",     "clientSalt",          "clientSignature", "clientVersion",
                                      "deviceType",   "distributionChannel", "tarnelVersion",   "installationId",
                                      "locale",       "os",                  "osVersion",       "persistentGuid",
                                      "sdkVersion",   "utcOffset"};

Json::Value identityTokens(const Identities::Issued& _issued)
{
    Json::Value tokens(Json::objectValue);
    tokens["accessToken"] = _issued.accessToken;
    tokens["refreshToken"] = _issued.refreshToken;
    tokens["expiresIn"] = _issued.lifetime;
    return tokens;
}

// The identity of the request's "X-Access-Token"; answers 401 without a valid one.
std::optional<Identities::Identity> callingIdentity(Exchange& _exchange)
{
    std::optional<Identities::Identity> identity =
        _exchange.backend.identities().byAccessToken(_exchange.request.get_header_value("X-Access-Token"));
    if (!identity || identity->deleted)
        _exchange.replyError(401, "the identity access token is unknown or has expired");
    return identity;
}

void replyTokens(Exchange& _exchange, const Identities::Identity& _identity)
{
    // Answering has a side effect: each call stores a new access token for the identity and may
    // push out its oldest ones.
    _exchange.reply(200, identityTokens(_exchange.backend.identities().issue(
                             _identity, _exchange.backend.settings().accessTokenLifetime)));
}

// The older service's registration (no refresh token, at the address's rate) or restore (one).
void registerOrRestore(Exchange& _exchange, AddressRate& _rate)
{
    const std::optional<Json::Value> body = _exchange.jsonBody();
    if (!body)
        return;
    const Json::Value* refresh = _exchange.memberAt(*body, "refresh.token");
    if (refresh == nullptr)
        return;
    const Json::Value& access = (*body)["access"];
    // The object tests come first, and the loop's "complete &&" stops at the first false, so no
    // member is looked up in an "access" that is not an object.
    bool complete = access.isObject() && (*body)["refresh"].isObject();
    for (const char* member : kAccessMembers)
        complete = complete && access[member].isString();
    const Json::Value& token = *refresh;
    // The token decides the path taken below: null registers a new identity, a text restores an
    // existing one, and other kinds are refused with the same message as bad credentials.
    if (!complete || !(token.isNull() || token.isString())) {
        _exchange.replyError(400, "Client credentials are not valid");
        return;
    }
    // The signature is computed again from the configured secret and the client's own id and salt.
    // An empty result counts as a failed check below.
    const std::optional<std::string> signature = clientSignatureOf(
        _exchange.backend.settings().clientSecret, access["clientId"].asString(), access["clientSalt"].asString());
    // The signed client id must also be the application named in the path, the pattern's first
    // group, so credentials of one application do not pass under another's address. The missing
    // signature is tested before it is read.
    if (access["clientId"].asString() != _exchange.request.matches[1].str() || !signature ||
        !equalInConstantTime(*signature, access["clientSignature"].asString())) {
        _exchange.replyError(400, "Client credentials are not valid");
        return;
    }
    // The null test comes first, so a restore takes nothing from the address's allowance. Standing
    // after the signature check, it is not charged for requests with bad credentials either.
    if (token.isNull() && !_rate.take(_exchange.request.remote_addr)) {
        _exchange.response.set_header("Retry-After", "1");
        _exchange.replyError(429, "too many new identities from this address; try again later");
        return;
    }
    Identities& identities = _exchange.backend.identities();
    // A registration gets an anonymous identity, without e-mail, password or external user. The
    // empty result tested next can therefore come only from an unknown refresh token.
    std::optional<Identities::Identity> identity =
        token.isNull() ? identities.create() : identities.byRefreshToken(token.asString());
    if (!identity) {
        _exchange.replyError(401, "unknown refresh token");
        return;
    }
    // A deleted account gets 403 rather than 401, so the client can tell it from a token that was
    // not found.
    if (identity->deleted) {
        _exchange.replyError(403, "the player has been deleted");
        return;
    }
    Json::Value answer(Json::objectValue);
    answer["segments"] = Json::Value(Json::arrayValue);
    answer["segments"].append(1);
    // The answer repeats the identity's unchanged refresh token, so the client can restore with it
    // again later.
    answer["userAuth"] =
        identityTokens(identities.issue(*identity, _exchange.backend.settings().accessTokenLifetime));
    _exchange.reply(200, answer);
}

// An older identity's tokens become a session of the player it migrates to.
void migrate(Exchange& _exchange)
{
    const std::optional<Json::Value> body = signedSessionBody(_exchange);
    if (!body)
        return;
    const Json::Value& ids = (*body)["publicAccountIds"];
    // The list is optional: a missing or null one passes and the loop over it does nothing. A
    // single element that is not a text refuses the whole request.
    bool textIds = ids.isNull() || ids.isArray();
    for (const Json::Value& id : ids)
        textIds = textIds && id.isString();
    if (!(*body)["refreshToken"].isString() || !(*body)["accessToken"].isString() || !textIds) {
        _exchange.replyError(400, "\"refreshToken\" and \"accessToken\" must be texts, \"publicAccountIds\" texts");
        return;
    }
    Identities& identities = _exchange.backend.identities();
    const std::optional<Identities::Identity> identity = identities.byAccessToken((*body)["accessToken"].asString());
    // Both tokens must belong to the same identity. The answer is the same for each failure and
    // does not tell which token was wrong.
    if (!identity || identity->deleted || identity->refreshToken != (*body)["refreshToken"].asString()) {
        _exchange.replyError(401, "the identity tokens are not valid");
        return;
    }
    Tokens& tokens = _exchange.backend.tokens();
    // The 0 is a placeholder that createPlayer replaces at once when no player is linked. If
    // identity 7 has none and the new player is 42, the link 7 to 42 is stored, and a second
    // migration starts its session for 42 instead of making another player.
    int64_t player = identity->player.value_or(0);
    if (!identity->player) {
        player = tokens.createPlayer();
        _exchange.backend.players().setMigrated(player);
        identities.setPlayer(identity->id, player);
    }
    Json::Value answer =
        sessionAnswer(_exchange, tokens.startSession(player, _exchange.backend.settings().accessTokenLifetime));
    answer["playerIds"] = Json::Value(Json::objectValue);
    // Ids that are unknown or not yet migrated are left out of the map without an error. This runs
    // after setPlayer, so the caller's own public id, if listed, already shows its new player.
    for (const Json::Value& id : ids) {
        const std::optional<Identities::Identity> account = identities.byPublicId(id.asString());
        if (account && account->player)
            answer["playerIds"][id.asString()] = std::to_string(*account->player);
    }
    _exchange.reply(200, answer);
}

} // namespace

void addIdentityEndpoints(Endpoints& _endpoints)
{
    // The route's handler holds the limiter through a shared pointer, so it lives as long as the
    // route. All applications draw on this one limiter, since the path pattern accepts any
    // application id.
    const auto rate = std::make_shared<AddressRate>(
        limits::kRegisterBurst, std::chrono::milliseconds(limits::kRegisterIntervalMs), limits::kRatedAddresses);
    _endpoints.post("/session/1/apps/([^/]+)/sessions",
                    [rate](Exchange& _exchange) { registerOrRestore(_exchange, *rate); });
    _endpoints.post("/session/1/apps/([^/]+)/sessions/migrate", migrate);
    // E-mail and password (a form) of an account; 404 for an unknown address.
    _endpoints.post("/identity/3.0/vemid/login", [](Exchange& _exchange) {
        if (!callingIdentity(_exchange))
            return;
        Identities& identities = _exchange.backend.identities();
        const std::optional<Identities::Identity> account =
            identities.byEmail(_exchange.request.get_param_value("email"));
        // A deleted account is answered like an address that was not found.
        if (!account || account->deleted) {
            _exchange.replyError(404, "no account with this e-mail address");
            return;
        }
        if (!identities.passwordMatches(*account, _exchange.request.get_param_value("password"))) {
            _exchange.replyError(401, "wrong password");
            return;
        }
        // The tokens belong to the account that was logged in to, not to the identity that made
        // the call.
        replyTokens(_exchange, *account);
    });
    // {"provider", "externalAttributes": {"userId", "accessToken"}} of an account.
    _endpoints.post("/identity/2.0/external/auth", [](Exchange& _exchange) {
        if (!callingIdentity(_exchange))
            return;
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& attributes = (*body)["externalAttributes"];
        // "externalAttributes" is proved an object before its "userId" is read.
        if (!(*body)["provider"].isString() || !attributes.isObject() || !attributes["userId"].isString()) {
            _exchange.replyError(400, "\"provider\" and \"externalAttributes\"/\"userId\" must be given");
            return;
        }
        const std::string provider = (*body)["provider"].asString();
        const std::string userId = attributes["userId"].asString();
        // The social network vouches for its user through the user's token.
        if (provider == "facebook" && (!attributes["accessToken"].isString() ||
                                       _exchange.backend.players().graphUserOf(attributes["accessToken"].asString()) !=
                                           std::optional<std::string>(userId))) {
            _exchange.replyError(401, "the network does not vouch for this user");
            return;
        }
        const std::optional<Identities::Identity> account =
            _exchange.backend.identities().byExternalUser(provider, userId);
        if (!account || account->deleted) {
            _exchange.replyError(404, "no account of this user");
            return;
        }
        replyTokens(_exchange, *account);
    });
    // 200 when an account of the external user exists, 404 otherwise.
    _endpoints.post("/identity/3.0/external/exists", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& attributes = (*body)["externalAttributes"];
        if (!(*body)["clientId"].isString() || !(*body)["clientSecret"].isString() ||
            !(*body)["provider"].isString() || !attributes.isObject() || !attributes["userId"].isString()) {
            _exchange.replyError(400, "\"clientId\", \"clientSecret\", \"provider\" and \"externalAttributes\" must be given");
            return;
        }
        // This route takes no access token; the client proves itself with the configured secret in
        // the body, before the account is looked up.
        if (!equalInConstantTime((*body)["clientSecret"].asString(), _exchange.backend.settings().clientSecret)) {
            _exchange.replyError(401, "unknown client");
            return;
        }
        const std::optional<Identities::Identity> account = _exchange.backend.identities().byExternalUser(
            (*body)["provider"].asString(), attributes["userId"].asString());
        if (!account || account->deleted)
            _exchange.replyError(404, "no account of this user");
        else
            _exchange.reply(200, Json::Value(Json::objectValue));
    });
    // The social graph's own user: {"id", "name"} of the access token's user.
    _endpoints.get("/v3.0/me", [](Exchange& _exchange) {
        // This is the same lookup that the external login uses, so the id returned here is the
        // "userId" which that login accepts for the token.
        const std::optional<std::string> id =
            _exchange.backend.players().graphUserOf(_exchange.request.get_param_value("access_token"));
        if (!id) {
            _exchange.replyError(400, "Invalid OAuth access token.");
            return;
        }
        Json::Value answer(Json::objectValue);
        answer["id"] = *id;
        // The name is made up from the id: user "17" becomes "Player 17".
        answer["name"] = "Player " + *id;
        _exchange.reply(200, answer);
    });
}

} // namespace backend
