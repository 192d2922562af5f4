// The tokens of the session: storing them, the refresh token in the registry, and
// the renewals of the access token.
#include "zcs/session/SessionImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/Body.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/session/SessionEnvironment.h"

#include <algorithm>
#include <condition_variable>
#include <limits>

namespace zcs {

namespace {

const char* const kSessionTokensTag = "Session";
const char* const kRegistryObject = "IdentitySession";
const char* const kRegistryKey = "CurrentPlayerRefreshToken";

// The registry's refresh token entry, made (empty) when missing or of another kind.
util::JSON& refreshTokenEntry()
{
    // The reference points into the shared registry, so a caller must hold a RegistryAccessor for
    // as long as it uses the result.
    util::JSON& registry = util::RegistryAccessor::getRegistry();
    if (registry.getType() != util::JSON::Object)
        registry = util::JSON(util::JSON::Object);
    util::JSON& session = registry[kRegistryObject];
    if (session.getType() != util::JSON::Object)
        session = util::JSON(util::JSON::Object);
    util::JSON& token = session[kRegistryKey];
    if (token.getType() != util::JSON::String)
        token = util::JSON("");
    return token;
}

} // namespace

// A status without a case, such as 500, ends as OTHER_ERROR; so does a 201, because refresh()
// passes on whatever is not exactly 200.
Session::ErrorCode SessionImpl::errorForStatus(int _status)
{
    switch (_status) {
    case 400:
        return Session::BAD_REQUEST;
    case 401:
    case 403:
        return Session::UNAUTHORIZED;
    case 404:
        return Session::NOT_FOUND;
    case 410:
        return Session::GONE;
    case 460:
        return Session::STATUS_460;
    default:
        return Session::OTHER_ERROR;
    }
}

std::string SessionImpl::readStoredRefreshToken()
{
    // Must outlive the return expression: the text is copied out before the accessor is destroyed.
    util::RegistryAccessor accessor;
    return refreshTokenEntry().asString();
}

void SessionImpl::setRefreshToken(const std::string& _token)
{
    // Session mutex first, registry second, as the class requires. Holding both across the two
    // writes keeps the member and the stored entry equal even when two threads set different
    // tokens.
    lang::MutexLock lock(m_sessionMutex);
    m_refreshToken = _token;
    util::RegistryAccessor accessor;
    refreshTokenEntry() = util::JSON(_token);
}

std::string SessionImpl::getRefreshToken()
{
    lang::MutexLock lock(m_sessionMutex);
    return m_refreshToken;
}

AccessToken SessionImpl::getCurrentAccessToken()
{
    // Copies the token and its expiry under one lock, so a caller cannot get the text of one
    // renewal with the expiry of another.
    lang::MutexLock lock(m_sessionMutex);
    return AccessToken(m_accessToken, m_accessTokenExpiry);
}

void SessionImpl::setAccessToken(const std::string& _token, int64_t _lifetimeSeconds)
{
    // 64 bits: a lifetime over 24 days must not wrap into the past.
    const int64_t lifetime = std::clamp<int64_t>(_lifetimeSeconds, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max());
    lang::MutexLock lock(m_sessionMutex);
    // The expiry is a point on the uptime clock in milliseconds: a lifetime of 3600 taken at
    // uptime 5000 gives 3605000. The clamp bounds the product to about 2.1e12 either way, so a
    // huge number in an answer cannot overflow it.
    m_accessTokenExpiry = lang::uptimeMillis() + lifetime * 1000;
    m_accessToken = _token;
}

void SessionImpl::expireAccessToken()
{
    lang::MutexLock lock(m_sessionMutex);
    // The token text stays; the zero expiry is what makes renewAccessToken() report failure
    // afterwards.
    m_accessTokenExpiry = 0;
}

RefreshAnswer readRefreshAnswer(const std::string& _text)
{
    const util::JSON answer = util::JSON::parse(_text);
    std::string token = answer["accessToken"].asString();
    return {std::move(token), answer["accessTokenExpiresIn"].asNumber().i};
}

void SessionImpl::setAccessTokenFromResponse(const std::string& _text)
{
    // Parsing comes first, so a throw leaves the current token and expiry as they were; the caller
    // decides whether to expire them.
    const RefreshAnswer answer = readRefreshAnswer(_text);
    setAccessToken(answer.accessToken, answer.expiresIn);
}

bool SessionImpl::isAttached()
{
    lang::MutexLock lock(m_sessionMutex);
    return static_cast<bool>(m_attachCallback);
}

Session::AttachCallback SessionImpl::attachCallback()
{
    // Returns a copy so that the host's function runs after the lock is released; storing its
    // answer takes the same mutex.
    lang::MutexLock lock(m_sessionMutex);
    return m_attachCallback;
}

void SessionImpl::refresh(const std::string& _refreshToken, std::function<void(const std::string&)> _onSuccess,
                          Session::ErrorCallback _onError)
{
    util::JSON body = signedSessionBody(m_parameters);
    body["refreshToken"] = util::JSON(_refreshToken);
    Request request(sessionRequestUrl(m_parameters, "refresh"));
    request.setBody(JsonBody(body));
    m_renewal->httpPost(
        request,
        [this, _onSuccess, _onError](const net::HttpResponse& _response) {
            checkSdkDebugLogging(_response.body);
            if (_response.statusCode == 200) {
                ZCS_LOG(kSessionTokensTag, "refreshSession() success");
                _onSuccess(_response.body);
                return;
            }
            ZCS_LOG(kSessionTokensTag, "refresh() error: %s", core::redactForLog(_response.body).c_str());
            _onError(errorForStatus(_response.statusCode));
        },
        [_onError](const net::HttpError& _error) {
            ZCS_LOG(kSessionTokensTag, "refresh() error: %s", _error.message.c_str());
            _onError(Session::NETWORK_ERROR);
        });
}

void SessionImpl::refreshAccessToken(Session::TokenCallback _onSuccess, Session::ErrorCallback _onError)
{
    refresh(
        getRefreshToken(),
        [this, _onSuccess, _onError](const std::string& _body) {
            // The try covers just the parsing. With _onSuccess inside it, an exception from the
            // caller's callback would be taken for a bad answer and _onError would run as well.
            try {
                setAccessTokenFromResponse(_body);
            } catch (const std::exception& error) {
                TARNEL_LOG(kSessionTokensTag, lang::log::Error, "response JSON parsing failed: '%s'", error.what());
                expireAccessToken();
                _onError(Session::OTHER_ERROR);
                return;
            }
            _onSuccess(getCurrentAccessToken());
        },
        [this, _onError](Session::ErrorCode _code) {
            ZCS_LOG(kSessionTokensTag, "getNewAccessToken() error: %d", _code);
            // Expire before reporting: a thread woken by _onError goes on to check the expiry and
            // has to find it already cleared.
            expireAccessToken();
            _onError(_code);
        });
}

void SessionImpl::updateAccessToken(Session::TokenCallback _onSuccess, Session::ErrorCallback _onError)
{
    // A refresh token takes precedence over the attach callback. Its outcome arrives on the
    // renewal worker, hence the posts to the host's thread.
    if (!getRefreshToken().empty()) {
        refreshAccessToken(
            [this, _onSuccess](const AccessToken& _token) {
                if (_onSuccess)
                    postCallback([_onSuccess, _token] { _onSuccess(_token); });
            },
            [this, _onError](Session::ErrorCode _code) {
                if (_onError)
                    postCallback([_onError, _code] { _onError(_code); });
            });
        return;
    }
    if (const Session::AttachCallback callback = attachCallback()) {
        // The attach callback itself runs on the host's thread, so the outcome is delivered
        // directly. A bad answer here leaves the old token and expiry in place, unlike the refresh
        // path.
        postCallback([this, callback, _onSuccess, _onError] {
            try {
                setAccessTokenFromResponse(callback());
            } catch (const std::exception& error) {
                TARNEL_LOG(kSessionTokensTag, lang::log::Error, "Response JSON parsing failed: '%s'", error.what());
                if (_onError)
                    _onError(Session::OTHER_ERROR);
                return;
            }
            if (_onSuccess)
                _onSuccess(getCurrentAccessToken());
        });
        return;
    }
    TARNEL_LOG(kSessionTokensTag, lang::log::Error, "Failed to update access token (no refresh token available)");
    expireAccessToken();
    if (_onError)
        postCallback([_onError] { _onError(Session::OTHER_ERROR); });
}

void SessionImpl::updateAccessToken()
{
    // A thread that gets the mutex at once renews even if the token has not expired by the clock,
    // since a 401 can reject such a token. One that has to wait takes over the other thread's
    // result and renews itself if that left an expired token. The mutex is recursive, so a nested
    // call on the renewing thread does not block on itself.
    std::unique_lock renewal(m_tokenUpdateMutex, std::try_to_lock);
    if (!renewal.owns_lock()) {
        renewal.lock();
        // The thread that held it has just renewed.
        if (!getCurrentAccessToken().isExpired())
            return;
    }
    if (!getRefreshToken().empty()) {
        // Requests built meanwhile go out without a token and renew after their answer.
        setAccessToken("", 0);
        // Signals the blocked thread from the renewal worker. The flag makes an answer count that
        // arrives before the wait begins.
        struct Waiter {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            void finish()
            {
                {
                    std::lock_guard lock(mutex);
                    finished = true;
                }
                done.notify_all();
            }
        };
        // Shared with both callbacks because finish() still uses the condition variable after
        // setting the flag, when the waiting thread may already have returned.
        auto waiter = std::make_shared<Waiter>();
        refreshAccessToken(
            [waiter](const AccessToken&) {
                ZCS_LOG(kSessionTokensTag, "Successfully updated access token");
                waiter->finish();
            },
            [waiter](Session::ErrorCode _code) {
                TARNEL_LOG(kSessionTokensTag, lang::log::Error, "Failed to update access token: %d", _code);
                waiter->finish();
            });
        std::unique_lock lock(waiter->mutex);
        // There is no timeout: the wait ends when one of the callbacks runs. They run on the
        // renewal worker, so calling this method from that thread would block it for good.
        waiter->done.wait(lock, [&] { return waiter->finished; });
        return;
    }
    if (const Session::AttachCallback callback = attachCallback()) {
        try {
            setAccessTokenFromResponse(callback());
        } catch (const std::exception& error) {
            TARNEL_LOG(kSessionTokensTag, lang::log::Error, "Response JSON parsing failed: '%s'", error.what());
        }
        return;
    }
    ZCS_LOG(kSessionTokensTag, "Unable to update access token (missing a refresh token)");
    expireAccessToken();
}

bool SessionImpl::isRefreshTokenEmpty()
{
    return getRefreshToken().empty();
}

bool SessionImpl::renewAccessToken()
{
    updateAccessToken();
    // The blocking update returns no result, so success is read from the expiry, which a failed
    // refresh has set to zero.
    return !getCurrentAccessToken().isExpired();
}

} // namespace zcs
