#pragma once
#include "tarnel/modules/lang/Mutex.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/session/Session.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zcs {

// The session's state and its requests; a cloud service named "Session", so the
// backend's answers arrive on its own worker thread. The session mutex guards the
// tokens and the expiry, which other services read from their threads.
class SessionImpl : public IdentitySessionBase,
                    public core::AsyncServiceBase,
                    public std::enable_shared_from_this<SessionImpl> {
public:
    enum InitState : int32_t { NOT_INITIALIZED = 0, INITIALIZING = 1, INITIALIZED = 2 };

    explicit SessionImpl(const IdentitySessionParameters& _parameters);
    ~SessionImpl() override;

    std::vector<std::string> decorateRequest() override;
    std::string getPlayerId() override;
    std::string getUserId() override;
    std::string getAccessToken() override;
    const IdentitySessionParameters& getParameters() override;

    void restore(const std::string& _refreshToken, Session::SuccessCallback _onSuccess,
                 Session::ErrorCallback _onError);

    AccessToken getCurrentAccessToken();
    std::string getRefreshToken();
    std::string getEnvironmentHeader();
    uint64_t getSessionId() const { return m_sessionId; }

    // Renews the access token; callbacks run on the session's worker thread.
    void refreshAccessToken(std::function<void(const AccessToken&)> _onSuccess, Session::ErrorCallback _onError);
    // Blocking renewal; see Session::updateAccessToken.
    void updateAccessToken();

private:
    // POSTs the refresh request; both callbacks run on the worker thread.
    void refresh(const std::string& _refreshToken, std::function<void(const std::string&)> _onSuccess,
                 Session::ErrorCallback _onError);
    // Sets the state to INITIALIZING, or reports ALREADY_INITIALIZED and refuses.
    bool checkIfAlreadyInitializedAndReportFailure(const Session::ErrorCallback& _onError);
    // Takes the tokens of a session answer; throws a JSON exception when it is not one.
    void applySessionResponse(const std::string& _text);
    // Takes the access token of a renewal answer; throws a JSON exception when it is not one.
    void setAccessTokenFromResponse(const std::string& _text);
    void setAccessToken(const std::string& _token, int32_t _lifetimeSeconds);
    void expireAccessToken();
    // The {"device", "app"} description the session requests carry.
    std::string getEnvironment() const;

    std::atomic<int32_t> m_state{NOT_INITIALIZED};
    IdentitySessionParameters m_parameters;
    std::string m_accessToken;
    std::string m_refreshToken;
    lang::Mutex m_sessionMutex;
    std::recursive_mutex m_tokenUpdateMutex;
    int64_t m_accessTokenExpiry = 0;
    std::string m_environmentHeader; // compact JSON, built once
    std::atomic<uint64_t> m_sessionId{0};
};

} // namespace zcs
