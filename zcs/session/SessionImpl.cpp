/*
 * Runs a session from its first request to its teardown. Each asynchronous way to initialise first
 * claims m_state, obtains a session answer, and on the host's thread passes it to
 * applySessionResponse, which stores player and tokens; the state then becomes INITIALIZED, or
 * NOT_INITIALIZED again on failure. The player is read and replaced under m_sessionMutex. Replies
 * and posted callbacks capture a raw this, so the destructor's order of shutdown matters.
 * findPlayers uses the session as the identity of its own request.
 */
#include "zcs/session/SessionImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/core/ServerLogger.h"
#include "zcs/session/PlayerImpl.h"
#include "zcs/session/SessionEnvironment.h"

#include <algorithm>
#include <limits>

namespace zcs {

namespace {

const char* const kSessionImplTag = "Session";

// Indexed by Session::IdType, so the order must follow that enum; findPlayers checks the range
// before it indexes.
const char* const kIdTypeNames[] = {"ID", "FACEBOOK_ID", "GAMECENTER_ID", "DUMMY_ID"};

} // namespace

// The header environment is built once here and keeps the locale and UTC offset of this moment for
// the life of the session. Renewals get a service of their own, so a reply that waits for one does
// not block the worker that must finish it.
SessionImpl::SessionImpl(const IdentitySessionParameters& _parameters)
    : core::AsyncServiceBase("Session"), m_parameters(_parameters),
      m_placeholderPlayer(std::make_shared<InstantiablePlayer>()),
      m_environmentHeader(getEnvironmentForRequestHeaders(_parameters)),
      m_renewal(std::make_unique<core::AsyncServiceBase>("SessionRenewal"))
{
    // The logger joins the log listeners when first used; that must happen here,
    // on the host's thread, not on a worker while other threads log.
    ServerLogger::getInstance();
}

SessionImpl::~SessionImpl()
{
    // Only a session that registered itself with the logger has an identity to withdraw.
    if (m_serverLoggingOn)
        ServerLogger::getInstance().clearIdentity(this);
    // Comes first because pending callbacks hold a raw this and must not run on a half-destroyed
    // session.
    disconnectCallbacks();
    // A reply being handled may wait for a renewal: the renewal worker outlives it.
    stopWorker();
    m_renewal.reset();
}

// Builds whole header lines on each call, so a request made after a renewal carries the new access
// token.
std::vector<std::string> SessionImpl::decorateRequest()
{
    return {"Zumel-Access-Token: " + getAccessToken(), "Zumel-App-Env: " + getEnvironmentHeader()};
}

std::string SessionImpl::getPlayerId()
{
    lang::MutexLock lock(m_sessionMutex);
    // Before the first answer has been applied there is no current player, and the id is empty.
    return m_currentPlayer ? m_currentPlayer->getId() : std::string();
}

std::string SessionImpl::getUserId()
{
    return getPlayerId();
}

std::string SessionImpl::getAccessToken()
{
    lang::MutexLock lock(m_sessionMutex);
    return m_accessToken;
}

const IdentitySessionParameters& SessionImpl::getParameters()
{
    return m_parameters;
}

std::string SessionImpl::getEnvironmentHeader()
{
    // The member holds the plain JSON; the encoding to a header-friendly form happens on each
    // call.
    return util::Base64Url::encode(m_environmentHeader);
}

std::shared_ptr<Player> SessionImpl::getCurrentPlayer()
{
    // The initialisers here set INITIALIZED only after applySessionResponse has stored a player,
    // so this branch has one to return.
    if (m_state == INITIALIZED) {
        lang::MutexLock lock(m_sessionMutex);
        return m_currentPlayer;
    }
    ZCS_LOG(kSessionImplTag, "You cannot get player information until you have initialised the session. You can initialise a "
                  "session using: register/login/restore/attach methods.");
    return m_placeholderPlayer;
}

// Claims the session for one initialisation. A caller that gets true must later set INITIALIZED or
// NOT_INITIALIZED on every path, or all further attempts are refused. On false the error callback
// has been posted already and the caller just returns.
bool SessionImpl::checkIfAlreadyInitializedAndReportFailure(const Session::ErrorCallback& _onError)
{
    // Test and change are one atomic step: of two racing calls, one finds NOT_INITIALIZED and goes
    // on, the other finds INITIALIZING and is refused.
    int32_t expected = NOT_INITIALIZED;
    if (m_state.compare_exchange_strong(expected, INITIALIZING))
        return true;
    ZCS_LOG(kSessionImplTag, "You cannot initialise again if previous initialise(register/login/restore/attach) succeeded or "
                  "is in progress.");
    if (_onError)
        postCallback([_onError] { _onError(Session::ALREADY_INITIALIZED); });
    return false;
}

void SessionImpl::registerPlayer(Session::SuccessCallback _onSuccess, Session::ErrorCallback _onError)
{
    if (!checkIfAlreadyInitializedAndReportFailure(_onError))
        return;
    startSession("registerPlayer", "register", signedSessionBody(m_parameters), std::move(_onSuccess), std::move(_onError));
}

void SessionImpl::login(const NetworkCredentials& _credentials, Session::SuccessCallback _onSuccess,
                        Session::ErrorCallback _onError)
{
    // Before the guard: a caller's mistake leaves the session as it was.
    const std::string networkName = _credentials.getNetworkName();
    if (!checkIfAlreadyInitializedAndReportFailure(_onError))
        return;
    util::JSON body = signedSessionBody(m_parameters);
    // The network is added beside the signed "env", which leaves the signature valid.
    body["network"]["type"] = util::JSON(networkName);
    body["network"]["credentials"] = util::JSON(_credentials.getToken());
    startSession("login", "login", std::move(body), std::move(_onSuccess), std::move(_onError));
}

// The shared second half of registerPlayer and login; the caller must have claimed the state. The
// answer is handled inside postCallback, so the player changes on the host's thread, where the
// game reads it.
void SessionImpl::startSession(const std::string& _operation, const std::string& _path, util::JSON _body,
                               Session::SuccessCallback _onSuccess, Session::ErrorCallback _onError)
{
    Request request(sessionRequestUrl(m_parameters, _path));
    request.setBody(JsonBody(_body));
    httpPost(
        request,
        [this, _operation, _onSuccess, _onError](const net::HttpResponse& _response) {
            postCallback([this, _operation, _onSuccess, _onError, status = _response.statusCode,
                          body = _response.body] {
                try {
                    // A refused status is thrown so that it shares the one failure path with
                    // answers that cannot be parsed or lack a member.
                    if (status != 200) {
                        ZCS_LOG(kSessionImplTag, "Unable to %s: (%d)", _operation.c_str(), status);
                        throw Exception("Unable to " + _operation + ": " + body, status);
                    }
                    // Runs before the answer is applied, so logging is switched on even when
                    // applySessionResponse then throws.
                    checkSdkDebugLogging(body);
                    applySessionResponse(body);
                } catch (const std::exception& error) {
                    // Reset before _onError is called, so that the callback may start another
                    // initialisation at once.
                    m_state = NOT_INITIALIZED;
                    ZCS_LOG(kSessionImplTag, "%s() error: %s", _operation.c_str(), error.what());
                    if (_onError)
                        _onError(errorForStatus(status));
                    return;
                }
                // Set before _onSuccess, which can then get the real player from
                // getCurrentPlayer() instead of the placeholder.
                m_state = INITIALIZED;
                if (_onSuccess)
                    _onSuccess();
            });
        },
        [this, _operation, _onError](const net::HttpError& _error) {
            m_state = NOT_INITIALIZED;
            ZCS_LOG(kSessionImplTag, "%s() error: %s", _operation.c_str(), _error.message.c_str());
            if (_onError)
                postCallback([_onError] { _onError(Session::NETWORK_ERROR); });
        });
}

void SessionImpl::restore(const std::string& _refreshToken, Session::SuccessCallback _onSuccess,
                          Session::ErrorCallback _onError)
{
    if (!checkIfAlreadyInitializedAndReportFailure(_onError))
        return;
    // The claim has been made by now, so it must be given back before returning.
    if (_refreshToken.empty()) {
        m_state = NOT_INITIALIZED;
        postCallback([_onError] {
            ZCS_LOG(kSessionImplTag, "Refresh token is empty. Session::restore() called when hasRestorableSession() is false");
            if (_onError)
                _onError(Session::OTHER_ERROR);
        });
        return;
    }
    // Two kinds of failure reach the caller: a code from refresh() is passed on unchanged, while
    // an answer that arrives but cannot be applied is reported as BAD_REQUEST.
    refresh(
        _refreshToken,
        [this, _onSuccess, _onError](const std::string& _body) {
            // Runs only while the session lives: its destructor drops its callbacks first.
            postCallback([this, _body, _onSuccess, _onError] {
                try {
                    applySessionResponse(_body);
                } catch (const std::exception&) {
                    m_state = NOT_INITIALIZED;
                    if (_onError)
                        _onError(Session::BAD_REQUEST);
                    return;
                }
                m_state = INITIALIZED;
                if (_onSuccess)
                    _onSuccess();
            });
        },
        [this, _onError](Session::ErrorCode _code) {
            m_state = NOT_INITIALIZED;
            if (_onError)
                postCallback([_onError, _code] { _onError(_code); });
        });
}

void SessionImpl::attach(Session::AttachCallback _onAttachedTokenUpdateRequested, Session::ErrorCallback _onError)
{
    if (!checkIfAlreadyInitializedAndReportFailure(_onError))
        return;
    {
        lang::MutexLock lock(m_sessionMutex);
        // Stored before the answer is applied, because applySessionResponse asks isAttached() and
        // would otherwise demand a "refreshToken" member.
        m_attachCallback = _onAttachedTokenUpdateRequested;
    }
    postCallback([this, _onAttachedTokenUpdateRequested, _onError] {
        try {
            // Calls the captured copy with no lock held, so the host's code may use the session. A
            // standard exception from the host is treated like an unusable answer.
            applySessionResponse(_onAttachedTokenUpdateRequested());
        } catch (const std::exception&) {
            {
                // Not attached after all: another initialisation keeps its refresh token.
                lang::MutexLock lock(m_sessionMutex);
                m_attachCallback = nullptr;
            }
            m_state = NOT_INITIALIZED;
            if (_onError)
                _onError(Session::BAD_REQUEST);
            return;
        }
        m_state = INITIALIZED;
    });
}

// Works directly on the caller's thread and reports through its result; no callback is posted.
bool SessionImpl::initializeFromResponse(const std::string& _text)
{
    try {
        checkSdkDebugLogging(_text);
        applySessionResponse(_text);
    } catch (const std::exception&) {
        m_state = NOT_INITIALIZED;
        return false;
    }
    m_state = INITIALIZED;
    return true;
}

// Takes over a session answer, or throws when a required member is missing or of the wrong kind.
// The tokens, the lifetime and the player record are all read before the current player and the
// tokens are replaced, so a bad answer leaves those as they were. Callers set m_state themselves.
void SessionImpl::applySessionResponse(const std::string& _text)
{
    const util::JSON answer = util::JSON::parse(_text);
    const std::string accessToken = answer["accessToken"].asString();
    // An attached session renews through the host: it never keeps a refresh token.
    const std::string refreshToken = isAttached() ? std::string() : answer["refreshToken"].asString();
    const util::JSON* sessionId = answer.find("sessionId");
    const int64_t id = sessionId != nullptr ? sessionId->asNumber().i : 0;
    // The id is optional, and 0 stands for none: 42 stays 42, while -5 or a missing member gives
    // 0.
    m_sessionId = id > 0 ? static_cast<uint64_t>(id) : 0;
    const util::JSON& record = answer["player"];
    record.checkType(util::JSON::Object);
    // Limited to the 32-bit range: 3600 passes unchanged, 3000000000 becomes 2147483647. Negative
    // lifetimes are kept.
    const int64_t lifetime =
        std::clamp<int64_t>(answer["accessTokenExpiresIn"].asNumber().i, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max());
    // The player gets a weak pointer to the session: the session owns its player, so a strong one
    // would form a cycle and neither would be freed.
    auto player = std::make_shared<InstantiablePlayer>(std::make_shared<PlayerImpl>(record, weak_from_this(), this));
    {
        lang::MutexLock lock(m_sessionMutex);
        // A game still holding the previous player keeps that object alive, but later answers do
        // not update it.
        m_currentPlayer = std::move(player);
    }
    setAccessToken(accessToken, lifetime);
    setRefreshToken(refreshToken);
}

void SessionImpl::checkSdkDebugLogging(const std::string& _text)
{
    // Parses the text on its own and ignores malformed JSON, because reporting a bad answer is
    // left to applySessionResponse.
    try {
        const util::JSON answer = util::JSON::parse(_text);
        const util::JSON* enabled = answer.find("sdkDebugLoggingEnabled");
        // Only a real JSON true switches logging on; the number 1 or the text "true" does not.
        if (enabled == nullptr || enabled->getType() != util::JSON::Bool || !enabled->asBool())
            return;
    } catch (const util::JSON::JSONException&) {
        return;
    }
    ServerLogger::getInstance().setIdentity(weak_from_this());
    // Tells the destructor that the logger must let go of this session.
    m_serverLoggingOn = true;
}

void SessionImpl::findPlayers(Session::IdType _type, const std::vector<std::string>& _ids,
                              Session::PlayersCallback _onSuccess, Session::ErrorCallback _onError)
{
    // Only NOT_INITIALIZED is refused; a search made while an initialisation is in progress is
    // sent.
    if (m_state == NOT_INITIALIZED) {
        if (_onError)
            postCallback([_onError] { _onError(Session::OTHER_ERROR); });
        return;
    }
    // Guards the table lookup below, since a cast can produce a value outside the enum, such as 4.
    // This error is delivered before the method returns, the others through postCallback.
    if (_type < Session::ID || _type > Session::DUMMY_ID) {
        if (_onError)
            _onError(Session::BAD_REQUEST);
        return;
    }
    util::JSON body(util::JSON::Object);
    body["type"] = util::JSON(kIdTypeNames[_type]);
    util::JSON::array_t values;
    for (const std::string& id : _ids)
        values.emplace_back(id);
    body["values"] = util::JSON(std::move(values));
    ServiceRequest request("session", "1", "apps/" + m_parameters.clientId + "/players/query", false);
    request.setBody(JsonBody(body));
    const auto fail = [this, _onError](Session::ErrorCode _code) {
        if (_onError)
            postCallback([_onError, _code] { _onError(_code); });
    };
    httpPost(
        shared_from_this(), request,
        [this, _onSuccess, fail](const net::HttpResponse& _response) {
            if (_response.statusCode != 200) {
                ZCS_LOG(kSessionImplTag, "findPlayers() error: %s", core::redactForLog(_response.body).c_str());
                fail(errorForStatus(_response.statusCode));
                return;
            }
            // With no receiver the answer need not be parsed, and calling an empty function would
            // throw.
            if (!_onSuccess)
                return;
            // Filled completely before anything is posted: one bad record fails the whole search,
            // so the caller gets all players of the answer or an error.
            std::map<std::string, OtherPlayer> players;
            try {
                const util::JSON answer = util::JSON::parse(_response.body);
                for (const auto& [id, record] : answer["players"].asObject()) {
                    record.checkType(util::JSON::Object);
                    // Found players get neither identity nor service, so they are records to read
                    // and cannot link networks. The map keeps the OtherPlayer part of the
                    // temporary, which loses nothing as the derived class adds no members.
                    players.emplace(id, InstantiableOtherPlayer(std::make_unique<PlayerImpl>(
                                            record, std::weak_ptr<IdentitySessionBase>(), nullptr)));
                }
            } catch (const std::exception& error) {
                TARNEL_LOG(kSessionImplTag, lang::log::Error, "findPlayers() response JSON parsing failed: '%s'", error.what());
                fail(Session::OTHER_ERROR);
                return;
            }
            // The map is captured by value because this handler has returned by the time the
            // host's thread runs the callback.
            postCallback([_onSuccess, players] { _onSuccess(players); });
        },
        [fail](const net::HttpError& _error) {
            ZCS_LOG(kSessionImplTag, "findPlayers() failure: %s", _error.message.c_str());
            fail(Session::NETWORK_ERROR);
        });
}

} // namespace zcs
