// The requests of the migration service to the older identity service, and the
// social network's query of its own user.
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "tarnel/modules/pf/InstallationId.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/SessionTokens.h"
#include "zcs/core/Signing.h"
#include "zcs/core/Utils.h"
#include "zcs/identitymigration/IdentityToSessionMigrationImpl.h"

#include <cstdlib>

namespace zcs {

namespace {

const char* const kLegacyIdentityRequestsTag = "IdentityToSessionMigration";
const char* const kTarnelVersion = "67093";
const char* const kSdkVersion = "4070000";
// Message of a transport failure in the logins and in the existence request. Registration reports
// an empty text instead, and the graph query its own one.
const char* const kUnreachable = "Failed to reach server";
// Shared by a graph answer other than 200, an unreadable answer and a transport failure. The error
// code separates the last: NETWORK_ERROR against OTHER_ERROR.
const char* const kFacebookQueryFailed = "Failed to query Facebook player ID.";

// Where the social network's graph answers: the KELVANE_SOCIAL_GRAPH_URL setting,
// else the cloud service's own base address.
std::string graphBaseUrl(const IdentitySessionParameters& _parameters)
{
    // Read at each call, so a changed setting holds from the next query on. An empty setting
    // counts as unset. The caller appends a path that begins with a slash, so the setting should
    // end without one.
    const char* setting = std::getenv("KELVANE_SOCIAL_GRAPH_URL");
    return setting != nullptr && *setting != '\0' ? setting : _parameters.serverUrl;
}

// Used for the two logins only. Registration, the existence request and the graph query compare
// with exactly 200, so a 201 passes here but fails there.
bool isSuccess(int _status)
{
    return _status >= 200 && _status < 300;
}

} // namespace

// Registration calls this for every status but 200, so even a 201 ends in the default branch as
// OTHER_ERROR with an empty message. Being static, it can be called from a response handler that
// does not capture the service.
std::pair<Session::ErrorCode, std::string> IdentityToSessionMigrationImpl::mapIdentityStatus(int _status)
{
    switch (_status) {
    // Kept apart from 401 and 400 so that the caller can tell a deleted player (GONE) from refused
    // credentials (BAD_REQUEST).
    case 403:
        return {Session::GONE, "Received HTTP_FORBIDDEN (403) - probably player has been deleted."};
    case 401:
        return {Session::BAD_REQUEST, "Received an HTTP_UNAUTHORIZED (401) from the server."};
    case 400:
        return {Session::BAD_REQUEST, "Client credentials are not valid"};
    default:
        return {Session::OTHER_ERROR, ""};
    }
}

// Works through references into the shared registry, so each missing level is written back as it
// is repaired. A registry without "id" ends up as {"id":{"accountUUID":"..."}} holding the
// installation id, and later calls return that stored text.
std::string IdentityToSessionMigrationImpl::accountId()
{
    // Stays in scope until the end of the method, so the result is copied out of the registry
    // before the accessor is destroyed.
    util::RegistryAccessor accessor;
    util::JSON& registry = util::RegistryAccessor::getRegistry();
    // A value of another type is replaced as a whole, and so is "id" below; whatever it held is
    // dropped.
    if (registry.getType() != util::JSON::Object)
        registry = util::JSON(util::JSON::Object);
    util::JSON& id = registry["id"];
    if (id.getType() != util::JSON::Object)
        id = util::JSON(util::JSON::Object);
    util::JSON& account = id["accountUUID"];
    // Only the type is tested: a string already stored is kept, even when it differs from the
    // current installation id.
    if (account.getType() != util::JSON::String)
        account = util::JSON(net::getInstallationId());
    return account.asString();
}

// An empty refresh token registers a new identity, any other restores the identity it belongs to.
// Both logins of this file start here with an empty token, because their own requests need an
// access token. A failed connection is reported as OTHER_ERROR with no message, not as
// NETWORK_ERROR.
void IdentityToSessionMigrationImpl::identityRegisterOrRestore(const std::string& _refreshToken,
                                                               TokenCallback _onTokens, FailureCallback _onFailure)
{
    pf::DeviceInfo device;
    // The server needs the signature together with the salt it was made with, so both go into the
    // body; the client secret itself is not put there.
    const auto [signature, salt] = core::makeClientSignature(m_parameters.clientSecret, m_parameters.clientId);
    util::JSON body(util::JSON::Object);
    // A reference into the body: the fields set through it need no copying back.
    util::JSON& access = body["access"];
    access["clientId"] = util::JSON(m_parameters.clientId);
    access["clientSalt"] = util::JSON(salt);
    access["clientSignature"] = util::JSON(signature);
    access["clientVersion"] = util::JSON(m_parameters.clientVersion);
    access["deviceType"] = util::JSON(device.getDeviceModel());
    access["distributionChannel"] = util::JSON(m_parameters.distributionChannel);
    access["tarnelVersion"] = util::JSON(kTarnelVersion);
    access["installationId"] = util::JSON(accountId());
    access["locale"] = util::JSON(m_parameters.locale);
    access["os"] = util::JSON(device.getSystemName());
    access["osVersion"] = util::JSON(device.getSystemVersion());
    access["persistentGuid"] = util::JSON(core::getDeviceId());
    access["sdkVersion"] = util::JSON(kSdkVersion);
    access["utcOffset"] = util::JSON(core::utcOffsetText());
    // Without a token the field is still sent, as a default JSON value and not as an empty string.
    body["refresh"]["token"] = _refreshToken.empty() ? util::JSON() : util::JSON(_refreshToken);
    Request request(m_parameters.serverUrl + "/session/1/apps/" + m_parameters.clientId + "/sessions");
    request.setBody(JsonBody(body));
    httpPost(
        request,
        [_onTokens, _onFailure](const net::HttpResponse& _response) {
            // Exactly 200: a 201 with a well-formed body is still a failure.
            if (_response.statusCode != 200) {
                const auto [code, message] = mapIdentityStatus(_response.statusCode);
                _onFailure(code, message);
                return;
            }
            // Declared outside the try block so that the success callback runs after it. An
            // exception thrown by the next step of the chain is then not mistaken for an
            // unreadable answer.
            core::SessionTokens tokens;
            try {
                tokens = core::SessionTokens::fromJson(util::JSON::parse(_response.body));
            } catch (const util::JSON::JSONException&) {
                _onFailure(Session::OTHER_ERROR, "Identity restore - failed to parse response JSON payload.");
                return;
            }
            _onTokens(tokens.accessToken, tokens.refreshToken);
        },
        [_onFailure](const net::HttpError&) { _onFailure(Session::OTHER_ERROR, ""); });
}

// Picks the road by network. Facebook and Game Center users are looked up first, and an identity
// is registered only once the lookup has found them; the account login registers at once. A
// successful Facebook login takes four requests (graph, existence, registration, login), a Game
// Center login three and an account login two.
void IdentityToSessionMigrationImpl::identityLoginWithCredentials(const NetworkCredentials& _credentials,
                                                                  TokenCallback _onTokens, FailureCallback _onFailure)
{
    switch (_credentials.getNetwork()) {
    case NetworkCredentials::FACEBOOK:
    case NetworkCredentials::GAMECENTER: {
        // Copied because the answer arrives after this call has returned, when the caller's
        // credentials may be gone.
        const std::string provider = _credentials.getNetworkName();
        checkIdentityUserExists(
            _credentials,
            [this, provider, _onTokens, _onFailure](bool _exists, const util::JSON& _attributes) {
                if (_exists)
                    identityLoginWithExternalNetwork(provider, _attributes, _onTokens, _onFailure);
                else
                    _onFailure(Session::NOT_FOUND, "No such identity account for given credentials.");
            },
            _onFailure);
        break;
    }
    case NetworkCredentials::ZUMEL_ACCOUNT: {
        // Nothing here catches a parse error: a token that is not JSON, or one without "password",
        // throws JSONException out of this call before any request is made, and the failure
        // callback is not run.
        const util::JSON account = util::JSON::parse(_credentials.getToken());
        identityLoginWithZumelId(account["email"].asString(), account["password"].asString(), std::move(_onTokens),
                                 std::move(_onFailure));
        break;
    }
    default:
        // Runs the failure callback before this method returns, with no request sent. Google
        // credentials end here.
        _onFailure(Session::OTHER_ERROR, "Unsupported network type!");
        break;
    }
}

// Registers a fresh identity just for its access token, which authorises the login proper. The
// refresh token of that registration is ignored; the tokens handed to the caller are those of the
// login answer.
void IdentityToSessionMigrationImpl::identityLoginWithZumelId(const std::string& _email, const std::string& _password,
                                                              TokenCallback _onTokens, FailureCallback _onFailure)
{
    identityRegisterOrRestore(
        "",
        [this, _email, _password, _onTokens, _onFailure](const std::string& _accessToken, const std::string&) {
            performZumelIdLogin(_accessToken, _email, _password, _onTokens, _onFailure);
        },
        _onFailure);
}

void IdentityToSessionMigrationImpl::performZumelIdLogin(const std::string& _accessToken, const std::string& _email,
                                                         const std::string& _password, TokenCallback _onTokens,
                                                         FailureCallback _onFailure)
{
    Request request(m_parameters.serverUrl + "/identity/3.0/vemid/login");
    // Sent as form data, unlike the JSON body of the external login.
    request.setBody(FormDataBody({{"email", _email}, {"password", _password}}));
    sendIdentityLogin(std::move(request), _accessToken, "Player with such email not found.",
                      "Failed to parse zumel ID login response JSON payload.", std::move(_onTokens),
                      std::move(_onFailure));
}

// The same two steps as the account login, with the attributes from the existence check copied
// into the callback so that they outlast this call.
void IdentityToSessionMigrationImpl::identityLoginWithExternalNetwork(const std::string& _provider,
                                                                      const util::JSON& _attributes,
                                                                      TokenCallback _onTokens,
                                                                      FailureCallback _onFailure)
{
    identityRegisterOrRestore(
        "",
        [this, _provider, _attributes, _onTokens, _onFailure](const std::string& _accessToken, const std::string&) {
            performLoginWithExternalNetwork(_accessToken, _provider, _attributes, _onTokens, _onFailure);
        },
        _onFailure);
}

void IdentityToSessionMigrationImpl::performLoginWithExternalNetwork(const std::string& _accessToken,
                                                                     const std::string& _provider,
                                                                     const util::JSON& _attributes,
                                                                     TokenCallback _onTokens,
                                                                     FailureCallback _onFailure)
{
    util::JSON body(util::JSON::Object);
    body["provider"] = util::JSON(_provider);
    // For the Game Center token {"playerId":"G:7"} this is {"userId":"G:7"}; for Facebook it also
    // holds the access token. The existence request was sent the same object.
    body["externalAttributes"] = _attributes;
    Request request(m_parameters.serverUrl + "/identity/2.0/external/auth");
    request.setBody(JsonBody(body));
    sendIdentityLogin(std::move(request), _accessToken, "Player with not found.",
                      "Identity login with external network - failed to parse response JSON payload.",
                      std::move(_onTokens), std::move(_onFailure));
}

// Shared end of both logins. The two messages are kept as bare pointers until the answer arrives,
// so they must be string literals or otherwise live that long.
void IdentityToSessionMigrationImpl::sendIdentityLogin(Request _request, const std::string& _accessToken,
                                                       const char* _notFound, const char* _unreadable,
                                                       TokenCallback _onTokens, FailureCallback _onFailure)
{
    _request.addHeader("X-Access-Token: " + _accessToken);
    httpPost(
        _request,
        [_notFound, _unreadable, _onTokens, _onFailure](const net::HttpResponse& _response) {
            // Tested before the general failure so that an unknown player keeps its own code and
            // message; other refusals become OTHER_ERROR without a text.
            if (_response.statusCode == 404) {
                _onFailure(Session::NOT_FOUND, _notFound);
                return;
            }
            if (!isSuccess(_response.statusCode)) {
                _onFailure(Session::OTHER_ERROR, "");
                return;
            }
            core::SessionTokens tokens;
            try {
                // Failures of this parser are caught as Exception, where registration catches
                // JSONException. Only the fixed message is logged, not the answer, which may
                // contain tokens.
                tokens = core::parseAccessResponse(_response.body);
            } catch (const Exception&) {
                TARNEL_LOG(kLegacyIdentityRequestsTag, lang::log::Warning, "%s", _unreadable);
                _onFailure(Session::OTHER_ERROR, _unreadable);
                return;
            }
            _onTokens(tokens.accessToken, tokens.refreshToken);
        },
        [_onFailure](const net::HttpError&) { _onFailure(Session::NETWORK_ERROR, kUnreachable); });
}

// Prepares the attributes, asks the server about them and hands them back with the result. The
// login that follows reuses them, so a Facebook login queries the graph once and not twice.
void IdentityToSessionMigrationImpl::checkIdentityUserExists(const NetworkCredentials& _credentials,
                                                             ExistsCallback _onResult, FailureCallback _onFailure)
{
    const std::string provider = _credentials.getNetworkName();
    prepareExternalAttributes(
        _credentials,
        [this, provider, _onResult, _onFailure](const util::JSON& _attributes) {
            util::JSON body(util::JSON::Object);
            body["clientId"] = util::JSON(m_parameters.clientId);
            body["clientSecret"] = util::JSON(m_parameters.clientSecret);
            body["provider"] = util::JSON(provider);
            body["externalAttributes"] = _attributes;
            Request request(m_parameters.serverUrl + "/identity/3.0/external/exists");
            request.setBody(JsonBody(body));
            httpPost(
                request,
                [_attributes, _onResult, _onFailure](const net::HttpResponse& _response) {
                    // Both statuses are valid answers: 200 means the user exists, 404 that it does
                    // not. Any other status leaves the question open and is a failure.
                    if (_response.statusCode == 200 || _response.statusCode == 404)
                        _onResult(_response.statusCode == 200, _attributes);
                    else
                        _onFailure(Session::OTHER_ERROR, "Can't validate network credentials for Identity.");
                },
                [_onFailure](const net::HttpError&) { _onFailure(Session::NETWORK_ERROR, kUnreachable); });
        },
        _onFailure);
}

// Turns a network's token into the attributes the identity service knows the user by. Game Center
// needs no request, so its callback runs before this method returns; Facebook's runs when the
// graph answers. Callers must cope with both orders.
void IdentityToSessionMigrationImpl::prepareExternalAttributes(const NetworkCredentials& _credentials,
                                                               AttributesCallback _onAttributes,
                                                               FailureCallback _onFailure)
{
    if (_credentials.getNetwork() == NetworkCredentials::GAMECENTER) {
        // As with the account login, a malformed token throws JSONException to the caller instead
        // of reaching the failure callback.
        const util::JSON token = util::JSON::parse(_credentials.getToken());
        util::JSON attributes(util::JSON::Object);
        attributes["userId"] = util::JSON(token["playerId"].asString());
        _onAttributes(attributes);
        return;
    }
    // The existence check does not look at the network itself, so other networks are turned away
    // here, before a request is sent.
    if (_credentials.getNetwork() != NetworkCredentials::FACEBOOK) {
        _onFailure(Session::OTHER_ERROR, "Unsupported network!");
        return;
    }
    const std::string networkToken = _credentials.getToken();
    // The token travels percent-encoded, so none of its characters can change the query.
    Request request(graphBaseUrl(m_parameters) + "/v3.0/me");
    request.addParameter({"access_token", networkToken});
    httpGet(
        request,
        [networkToken, _onAttributes, _onFailure](const net::HttpResponse& _response) {
            if (_response.statusCode != 200) {
                _onFailure(Session::OTHER_ERROR, kFacebookQueryFailed);
                return;
            }
            // The pointer found below points into the parsed answer, so both are declared outside
            // the try block and live until the id is copied.
            const util::JSON* id = nullptr;
            util::JSON answer;
            try {
                answer = util::JSON::parse(_response.body);
                id = answer.find("id");
            } catch (const util::JSON::JSONException&) {
                _onFailure(Session::OTHER_ERROR, kFacebookQueryFailed);
                return;
            }
            // A number is not converted: {"id":5} is refused just like an answer without an id.
            if (id == nullptr || id->getType() != util::JSON::String) {
                _onFailure(Session::OTHER_ERROR, "Missing ID in Facebook response.");
                return;
            }
            util::JSON attributes(util::JSON::Object);
            // The token goes along with the id for Facebook, while Game Center sends the id alone.
            attributes["accessToken"] = util::JSON(networkToken);
            attributes["userId"] = *id;
            _onAttributes(attributes);
        },
        [_onFailure](const net::HttpError&) { _onFailure(Session::NETWORK_ERROR, kFacebookQueryFailed); });
}

} // namespace zcs
