/*
 * Obtains an access and a refresh token from the identity service, by stored token or by
 * credentials, and posts both to the session service's "migrate" request, whose answer initialises
 * a Session. When an identity login fails and no public account ids were asked for, an ordinary
 * session login takes its place. Request handlers may run on the worker thread, so sessions are
 * made and outcomes reported through postCallback, on the host's thread. Handlers and posted
 * callbacks hold a plain this, which is why the destructor cuts them off before the members go.
 */
#include "zcs/identitymigration/IdentityToSessionMigrationImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/core/Body.h"
#include "zcs/core/CloudSettings.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/session/SessionEnvironment.h"

namespace zcs {

namespace {

const char* const kIdentityToSessionMigrationImplTag = "IdentityToSessionMigration";

} // namespace

// The "playerIds" of a migration answer: texts as they are, other values as JSON text.
std::map<std::string, std::string> readMigratedPlayerIds(const std::string& _answer)
{
    std::map<std::string, std::string> ids;
    // A broken answer is logged and not passed on, so unreadable ids do not cost the caller the
    // session. For {"playerIds": {"a": "p1", "b": true}} the result maps a to p1, without quotes,
    // and b to the text true.
    try {
        const util::JSON answer = util::JSON::parse(_answer);
        const util::JSON* playerIds = answer.find("playerIds");
        if (playerIds == nullptr || playerIds->getType() != util::JSON::Object)
            return ids;
        for (const auto& [key, value] : playerIds->asObject())
            ids[key] = value.getType() == util::JSON::String ? value.asString() : value.toString(0);
    } catch (const std::exception&) {
        ZCS_LOG(kIdentityToSessionMigrationImplTag, "Failed to parse public account IDs");
    }
    return ids;
}


IdentityToSessionMigrationImpl::IdentityToSessionMigrationImpl(const IdentitySessionParameters& _parameters)
    : core::AsyncServiceBase("IdentityToSessionMigration"), m_parameters(_parameters)
{
}

IdentityToSessionMigrationImpl::~IdentityToSessionMigrationImpl()
{
    // Both calls belong in this destructor and not later: pending work still uses m_parameters and
    // m_fallbackSessions, which are destroyed as soon as this body ends.
    disconnectCallbacks();
    stopWorker();
}

void IdentityToSessionMigrationImpl::postError(const IdentityToSessionMigration::ErrorCallback& _onError,
                                               Session::ErrorCode _code)
{
    // A null callback posts nothing. The code is captured by value because the posted call runs
    // after this function has returned.
    if (_onError)
        postCallback([_onError, _code] { _onError(_code); });
}

void IdentityToSessionMigrationImpl::restoreMigratableIdentity(
    const std::vector<std::string>& _publicAccountIds, IdentityToSessionMigration::SessionAndIdsCallback _onSuccess,
    IdentityToSessionMigration::ErrorCallback _onError)
{
    const std::string refreshToken = core::CloudSettings::get("ZumelIdentityRefreshToken");
    if (refreshToken.empty()) {
        // Posted like the other outcomes, so the caller's error callback does not run inside its
        // own call to restore.
        postCallback([_onError] {
            TARNEL_LOG(kIdentityToSessionMigrationImplTag, lang::log::Warning, "Identity refresh token is empty. No Identity to restore!");
            if (_onError)
                _onError(Session::OTHER_ERROR);
        });
        return;
    }
    identityRegisterOrRestore(
        refreshToken,
        [this, _publicAccountIds, _onSuccess, _onError](const std::string& _accessToken,
                                                        const std::string& _refreshToken) {
            // The order changes here: the identity handler receives the access token first,
            // migrate takes the refresh token first. Both are strings, so a mix-up would compile.
            migrate(_refreshToken, _accessToken, _publicAccountIds, _onSuccess, _onError);
        },
        [this, _onError](Session::ErrorCode _code, const std::string& _message) {
            ZCS_LOG(kIdentityToSessionMigrationImplTag, "Unable to restore Identity! Error message: %s", _message.c_str());
            // The identity service's code reaches the caller unchanged. There is no session login
            // to fall back on, as a restore has no credentials.
            postError(_onError, _code);
        });
}

void IdentityToSessionMigrationImpl::loginMigratableIdentity(
    const NetworkCredentials& _credentials, const std::vector<std::string>& _publicAccountIds,
    IdentityToSessionMigration::SessionAndIdsCallback _onSuccess, IdentityToSessionMigration::ErrorCallback _onError)
{
    identityLoginWithCredentials(
        _credentials,
        [this, _publicAccountIds, _onSuccess, _onError](const std::string& _accessToken,
                                                        const std::string& _refreshToken) {
            migrate(_refreshToken, _accessToken, _publicAccountIds, _onSuccess, _onError);
        },
        [this, _credentials, _publicAccountIds, _onSuccess, _onError](Session::ErrorCode, const std::string& _message) {
            // Players asked for by their public ids exist only on the migration road.
            if (!_publicAccountIds.empty()) {
                // The identity error code is not passed on: with ids the caller gets OTHER_ERROR,
                // and without them the outcome of the session login below.
                postError(_onError, Session::OTHER_ERROR);
                return;
            }
            ZCS_LOG(kIdentityToSessionMigrationImplTag, "Unable to login Identity! Error message: %s. Trying to login to session.",
                    _message.c_str());
            fallbackSessionLoginWithCredentials(
                _credentials,
                [_onSuccess](std::shared_ptr<Session> _session) {
                    // The map is empty because an ordinary login has no migration answer to read
                    // player ids from.
                    if (_onSuccess)
                        _onSuccess(std::move(_session), {});
                },
                [_onError](Session::ErrorCode _code) {
                    ZCS_LOG(kIdentityToSessionMigrationImplTag, "Unable to login Session! Error code: %d.", _code);
                    if (_onError)
                        _onError(_code);
                });
        });
}

void IdentityToSessionMigrationImpl::isExistingIdentityUser(const NetworkCredentials& _credentials,
                                                            IdentityToSessionMigration::ExistenceCallback _onResult,
                                                            IdentityToSessionMigration::ErrorCallback _onError)
{
    // Other networks are turned down before any request is sent.
    if (_credentials.getNetwork() != NetworkCredentials::FACEBOOK &&
        _credentials.getNetwork() != NetworkCredentials::GAMECENTER) {
        postCallback([_onError] {
            ZCS_LOG(kIdentityToSessionMigrationImplTag, "Unsupported network type!");
            if (_onError)
                _onError(Session::OTHER_ERROR);
        });
        return;
    }
    checkIdentityUserExists(
        _credentials,
        [this, _onResult](bool _exists, const util::JSON&) {
            // A false result is a success too: it arrives here, while the error callback is kept
            // for queries that failed.
            if (_onResult)
                postCallback([_onResult, _exists] { _onResult(_exists); });
        },
        [this, _onError](Session::ErrorCode _code, const std::string&) {
            postCallback([_onError, _code] {
                ZCS_LOG(kIdentityToSessionMigrationImplTag, "Failed to query user existence");
                if (_onError)
                    _onError(_code);
            });
        });
}

void IdentityToSessionMigrationImpl::migrate(const std::string& _refreshToken, const std::string& _accessToken,
                                             const std::vector<std::string>& _publicAccountIds,
                                             IdentityToSessionMigration::SessionAndIdsCallback _onSuccess,
                                             IdentityToSessionMigration::ErrorCallback _onError)
{
    // Checked for both roads, since an identity call may succeed and still hand over an empty
    // token; nothing is sent then.
    if (_refreshToken.empty() || _accessToken.empty()) {
        postCallback([_onError] {
            TARNEL_LOG(kIdentityToSessionMigrationImplTag, lang::log::Warning, "Refresh or access token is empty.");
            if (_onError)
                _onError(Session::OTHER_ERROR);
        });
        return;
    }
    util::JSON body = signedSessionBody(m_parameters);
    body["refreshToken"] = util::JSON(_refreshToken);
    body["accessToken"] = util::JSON(_accessToken);
    // The key is left out entirely when no ids were asked for. For the ids p1 and p2 the body
    // gains "publicAccountIds": ["p1", "p2"].
    if (!_publicAccountIds.empty()) {
        util::JSON::array_t ids;
        for (const std::string& id : _publicAccountIds)
            ids.emplace_back(id);
        body["publicAccountIds"] = util::JSON(std::move(ids));
    }
    Request request(sessionRequestUrl(m_parameters, "migrate"));
    request.setBody(JsonBody(body));
    httpPost(
        request,
        [this, _onSuccess, _onError](const net::HttpResponse& _response) {
            // Any status but 200 counts as a refusal, even 201 or 204, and gives OTHER_ERROR.
            // NETWORK_ERROR is kept for requests that got no response, so callers can tell the two
            // apart.
            if (_response.statusCode != 200) {
                ZCS_LOG(kIdentityToSessionMigrationImplTag, "migrate() error: %s",
                        core::redactForLog(_response.body).c_str());
                postError(_onError, Session::OTHER_ERROR);
                return;
            }
            if (!_onSuccess)
                return;
            // A session is a service: it is made on the host's thread.
            postCallback([this, _onSuccess, _onError, answer = _response.body] {
                // The answer was captured as a copy, because _response is only a reference and may
                // be gone when this runs.
                auto session = std::make_shared<Session>(m_parameters);
                if (!session->initializeFromResponse(answer)) {
                    ZCS_LOG(kIdentityToSessionMigrationImplTag, "Failed to parse migration response");
                    // _onError is tested here because this path calls it directly instead of going
                    // through postError.
                    if (_onError)
                        _onError(Session::OTHER_ERROR);
                    return;
                }
                // The same answer is read a second time for the ids. The session is already
                // initialised by then, so missing ids only leave the map empty.
                _onSuccess(session, readMigratedPlayerIds(answer));
            });
        },
        [this, _onError](const net::HttpError& _error) {
            ZCS_LOG(kIdentityToSessionMigrationImplTag, "migrate() error: %s", _error.message.c_str());
            postError(_onError, Session::NETWORK_ERROR);
        });
}

void IdentityToSessionMigrationImpl::fallbackSessionLoginWithCredentials(
    const NetworkCredentials& _credentials, IdentityToSessionMigration::SessionCallback _onSuccess,
    IdentityToSessionMigration::ErrorCallback _onError)
{
    _credentials.getNetworkName(); // credentials of no network throw to the caller, as login would
    // The identity failure may come from the worker thread; the session is made on the host's.
    postCallback([this, _credentials, _onSuccess, _onError] {
        auto session = std::make_shared<Session>(m_parameters);
        // The list keeps the session alive while its login is under way; without it the last owner
        // would go when this callback ends, as the login handlers hold only a weak pointer to the
        // service and a raw key.
        m_fallbackSessions.push_back(session);
        // A shared pointer here would let a pending login prolong the life of a service its user
        // has already dropped.
        const std::weak_ptr<IdentityToSessionMigrationImpl> self = weak_from_this();
        // Used only for comparison, never dereferenced. With logins A and B pending, an answer for
        // B finds B's entry and leaves A's in place.
        const Session* key = session.get();
        // Delivered through this service, so the session is released here, on the host's
        // thread and outside its own callbacks; a service destroyed meanwhile delivers nothing.
        const auto deliver = [self, key](std::function<void(std::shared_ptr<Session>)> _delivery) {
            if (const auto service = self.lock()) {
                service->postCallback([service = service.get(), key, _delivery] {
                    auto& sessions = service->m_fallbackSessions;
                    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
                        if (it->get() != key)
                            continue;
                        // The session leaves the list before the delivery runs, because the
                        // caller's callback may start another login or destroy the service.
                        // Nothing of the service is touched after the delivery.
                        std::shared_ptr<Session> found = std::move(*it);
                        sessions.erase(it);
                        _delivery(std::move(found));
                        return;
                    }
                });
            }
        };
        session->login(
            _credentials,
            [deliver, _onSuccess] {
                deliver([_onSuccess](std::shared_ptr<Session> _session) {
                    if (_onSuccess)
                        _onSuccess(std::move(_session));
                });
            },
            [deliver, _onError](Session::ErrorCode _code) {
                // A failed login takes its session out of the list as well; the unused parameter
                // then releases it when the handler returns.
                deliver([_onError, _code](std::shared_ptr<Session>) {
                    if (_onError)
                        _onError(_code);
                });
            });
    });
}

} // namespace zcs
