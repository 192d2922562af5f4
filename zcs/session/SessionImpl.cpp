#include "zcs/session/SessionImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "tarnel/modules/pf/InstallationId.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Body.h"
#include "zcs/core/Log.h"
#include "zcs/core/Platform.h"
#include "zcs/core/Utils.h"

#include <condition_variable>

namespace zcs {

namespace {

const char* const kTag = "Session";

Session::ErrorCode errorForStatus(int _status)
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

util::JSON text(const std::string& _value)
{
    return util::JSON(_value);
}

// The flat description sent base64url-encoded in "Zumel-App-Env".
std::string headerEnvironment(const IdentitySessionParameters& _parameters)
{
    pf::DeviceInfo device;
    util::JSON environment(util::JSON::Object);
    environment["deviceType"] = text(device.getDeviceModel());
    environment["clientVersion"] = text(_parameters.clientVersion);
    environment["os"] = text(device.getSystemName());
    environment["osVersion"] = text(device.getSystemVersion());
    environment["distChannel"] = text(_parameters.distributionChannel);
    environment["locale"] = text(_parameters.locale.empty() ? Platform::getLocale() : _parameters.locale);
    environment["utcOffsetInSeconds"] = text(core::utcOffsetText());
    environment["buildId"] = text(_parameters.buildId);
    if (!_parameters.definition.empty())
        environment["definition"] = text(_parameters.definition);
    environment["installationId"] = text(net::getInstallationId());
    const std::string result = environment.toString(0);
    ZCS_LOG(kTag, "Environment json for header = %s", result.c_str());
    return result;
}

} // namespace

SessionImpl::SessionImpl(const IdentitySessionParameters& _parameters)
    : core::AsyncServiceBase("Session"), m_parameters(_parameters),
      m_environmentHeader(headerEnvironment(_parameters))
{
}

SessionImpl::~SessionImpl()
{
    disconnectCallbacks();
    stopWorker();
}

std::vector<std::string> SessionImpl::decorateRequest()
{
    return {"Zumel-Access-Token: " + getAccessToken(), "Zumel-App-Env: " + getEnvironmentHeader()};
}

std::string SessionImpl::getPlayerId()
{
    return ""; // players arrive with the session answers' "player" records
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

AccessToken SessionImpl::getCurrentAccessToken()
{
    lang::MutexLock lock(m_sessionMutex);
    return AccessToken(m_accessToken, m_accessTokenExpiry);
}

std::string SessionImpl::getRefreshToken()
{
    lang::MutexLock lock(m_sessionMutex);
    return m_refreshToken;
}

std::string SessionImpl::getEnvironmentHeader()
{
    return util::Base64Url::encode(m_environmentHeader);
}

std::string SessionImpl::getEnvironment() const
{
    pf::DeviceInfo device;
    util::JSON environment(util::JSON::Object);
    util::JSON& about = environment["device"];
    about["deviceType"] = text(device.getDeviceModel());
    about["os"] = text(device.getSystemName());
    about["osVersion"] = text(device.getSystemVersion());
    about["id"] = text(core::getDeviceId());
    about["utcOffset"] = util::JSON(util::detail::json_number::fromInteger(core::utcOffsetSeconds()));
    util::JSON& app = environment["app"];
    app["appId"] = text(m_parameters.clientId);
    app["version"] = text(m_parameters.clientVersion);
    app["distributionChannel"] = text(m_parameters.distributionChannel);
    app["buildId"] = text(m_parameters.buildId);
    app["plumeSdkVersion"] = text(SDK_VERSION.text);
    app["definition"] = text(m_parameters.definition);
    app["installationId"] = text(net::getInstallationId());
    const std::string result = environment.toString(0);
    ZCS_LOG(kTag, "Environment json = %s", result.c_str());
    return result;
}

bool SessionImpl::checkIfAlreadyInitializedAndReportFailure(const Session::ErrorCallback& _onError)
{
    int32_t expected = NOT_INITIALIZED;
    if (m_state.compare_exchange_strong(expected, INITIALIZING))
        return true;
    ZCS_LOG(kTag, "You cannot initialise again if previous initialise(register/login/restore/attach) succeeded or "
                  "is in progress.");
    if (_onError)
        postCallback([_onError] { _onError(Session::ALREADY_INITIALIZED); });
    return false;
}

void SessionImpl::restore(const std::string& _refreshToken, Session::SuccessCallback _onSuccess,
                          Session::ErrorCallback _onError)
{
    if (!checkIfAlreadyInitializedAndReportFailure(_onError))
        return;
    if (_refreshToken.empty()) {
        m_state = NOT_INITIALIZED;
        postCallback([_onError] {
            ZCS_LOG(kTag, "Refresh token is empty. Session::restore() called when hasRestorableSession() is false");
            if (_onError)
                _onError(Session::OTHER_ERROR);
        });
        return;
    }
    refresh(
        _refreshToken,
        [this, _onSuccess, _onError](const std::string& _body) {
            // Runs only while the session lives: its destructor drops its callbacks first.
            postCallback([this, _body, _onSuccess, _onError] {
                try {
                    applySessionResponse(_body);
                } catch (const util::JSON::JSONException&) {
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

void SessionImpl::applySessionResponse(const std::string& _text)
{
    const util::JSON answer = util::JSON::parse(_text);
    const std::string accessToken = answer["accessToken"].asString();
    const std::string refreshToken = answer["refreshToken"].asString();
    const util::JSON* sessionId = answer.find("sessionId");
    m_sessionId = sessionId != nullptr && sessionId->asNumber().i > 0 ? static_cast<uint64_t>(sessionId->asNumber().i)
                                                                       : 0;
    answer["player"].checkType(util::JSON::Object);
    const auto lifetime = static_cast<int32_t>(answer["accessTokenExpiresIn"].asNumber().i);
    setAccessToken(accessToken, lifetime);
    lang::MutexLock lock(m_sessionMutex);
    m_refreshToken = refreshToken;
}

void SessionImpl::setAccessToken(const std::string& _token, int32_t _lifetimeSeconds)
{
    lang::MutexLock lock(m_sessionMutex);
    m_accessTokenExpiry = lang::uptimeMillis() + static_cast<int32_t>(_lifetimeSeconds * 1000u);
    m_accessToken = _token;
}

void SessionImpl::expireAccessToken()
{
    lang::MutexLock lock(m_sessionMutex);
    m_accessTokenExpiry = 0;
}

void SessionImpl::setAccessTokenFromResponse(const std::string& _text)
{
    const util::JSON answer = util::JSON::parse(_text);
    const std::string token = answer["accessToken"].asString();
    setAccessToken(token, static_cast<int32_t>(answer["accessTokenExpiresIn"].asNumber().i));
}

void SessionImpl::refresh(const std::string& _refreshToken, std::function<void(const std::string&)> _onSuccess,
                          Session::ErrorCallback _onError)
{
    util::JSON body(util::JSON::Object);
    body["env"] = text(util::Base64Url::encode(getEnvironment()));
    body["refreshToken"] = text(_refreshToken);
    Request request(m_parameters.serverUrl + "/session/1/apps/" + m_parameters.clientId + "/sessions/refresh");
    request.setBody(JsonBody(body));
    httpPost(
        request,
        [_onSuccess, _onError](const net::HttpResponse& _response) {
            if (_response.statusCode == 200) {
                ZCS_LOG(kTag, "refreshSession() success");
                _onSuccess(_response.body);
                return;
            }
            ZCS_LOG(kTag, "refresh() error: %s", _response.body.c_str());
            _onError(errorForStatus(_response.statusCode));
        },
        [_onError](const net::HttpError& _error) {
            ZCS_LOG(kTag, "refresh() error: %s", _error.message.c_str());
            _onError(Session::NETWORK_ERROR);
        });
}

void SessionImpl::refreshAccessToken(std::function<void(const AccessToken&)> _onSuccess,
                                     Session::ErrorCallback _onError)
{
    refresh(
        getRefreshToken(),
        [this, _onSuccess, _onError](const std::string& _body) {
            try {
                setAccessTokenFromResponse(_body);
            } catch (const util::JSON::JSONException& error) {
                TARNEL_LOG(kTag, lang::log::Error, "response JSON parsing failed: '%s'", error.what());
                expireAccessToken();
                _onError(Session::OTHER_ERROR);
                return;
            }
            _onSuccess(getCurrentAccessToken());
        },
        [this, _onError](Session::ErrorCode _code) {
            ZCS_LOG(kTag, "getNewAccessToken() error: %d", _code);
            expireAccessToken();
            _onError(_code);
        });
}

void SessionImpl::updateAccessToken()
{
    std::unique_lock renewal(m_tokenUpdateMutex, std::try_to_lock);
    if (!renewal.owns_lock()) {
        renewal.lock();
        // The thread that held it has just renewed.
        if (!getCurrentAccessToken().isExpired())
            return;
    }
    if (getRefreshToken().empty()) {
        ZCS_LOG(kTag, "Unable to update access token (missing a refresh token)");
        expireAccessToken();
        return;
    }
    setAccessToken("", 0);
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
    auto waiter = std::make_shared<Waiter>();
    refreshAccessToken(
        [waiter](const AccessToken&) {
            ZCS_LOG(kTag, "Successfully updated access token");
            waiter->finish();
        },
        [waiter](Session::ErrorCode _code) {
            TARNEL_LOG(kTag, lang::log::Error, "Failed to update access token: %d", _code);
            waiter->finish();
        });
    std::unique_lock lock(waiter->mutex);
    waiter->done.wait(lock, [&] { return waiter->finished; });
}

} // namespace zcs
