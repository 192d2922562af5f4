#pragma once
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/RenewableIdentity.h"
#include "zcs/session/Session.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zcs {

// The access token of a refresh answer and its lifetime in seconds; throws
// util::JSON's exceptions for an answer of another shape.
struct RefreshAnswer {
    std::string accessToken;
    int64_t expiresIn = 0;
};
RefreshAnswer readRefreshAnswer(const std::string& _text);

// The session's state and its requests; a cloud service named "Session", so the
// backend's answers arrive on its own worker thread and results reach the caller
// on the host's thread. The session mutex guards the tokens, the expiry, the
// current player and the attach callback, which other services read from their
// threads; it is taken before the registry lock, never after.
//
// Refresh requests go through a second service, "SessionRenewal": a renewal that
// blocks a service's worker thread (after a 401) waits for the refresh answer on
// that thread, so the session's own requests can renew on the session's worker.
class SessionImpl : public IdentitySessionBase,
                    public RenewableIdentity,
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
    bool isRefreshTokenEmpty() override;
    bool renewAccessToken() override;

    // The refresh token kept in the registry ("IdentitySession" /
    // "CurrentPlayerRefreshToken"); the entry is made empty when missing.
    static std::string readStoredRefreshToken();

    void registerPlayer(Session::SuccessCallback _onSuccess, Session::ErrorCallback _onError);
    void login(const NetworkCredentials& _credentials, Session::SuccessCallback _onSuccess,
               Session::ErrorCallback _onError);
    void restore(const std::string& _refreshToken, Session::SuccessCallback _onSuccess,
                 Session::ErrorCallback _onError);
    void attach(Session::AttachCallback _onAttachedTokenUpdateRequested, Session::ErrorCallback _onError);
    bool initializeFromResponse(const std::string& _text);
    void findPlayers(Session::IdType _type, const std::vector<std::string>& _ids, Session::PlayersCallback _onSuccess,
                     Session::ErrorCallback _onError);

    std::shared_ptr<Player> getCurrentPlayer();
    InitState getState() const { return static_cast<InitState>(m_state.load()); }

    AccessToken getCurrentAccessToken();
    std::string getRefreshToken();
    std::string getEnvironmentHeader();
    uint64_t getSessionId() const { return m_sessionId; }

    // Renews the access token with the refresh token; callbacks run on the
    // renewal service's worker thread.
    void refreshAccessToken(Session::TokenCallback _onSuccess, Session::ErrorCallback _onError);
    // The same, or through the attach callback; callbacks run on the host's thread.
    void updateAccessToken(Session::TokenCallback _onSuccess, Session::ErrorCallback _onError);
    // Blocking renewal; see Session::updateAccessToken.
    void updateAccessToken();

private:
    // POSTs the refresh request; both callbacks run on the renewal worker thread.
    void refresh(const std::string& _refreshToken, std::function<void(const std::string&)> _onSuccess,
                 Session::ErrorCallback _onError);
    // Register and login: POSTs the body to "sessions/<_path>" and applies the
    // answer; _operation names them in the log.
    void startSession(const std::string& _operation, const std::string& _path, util::JSON _body,
                      Session::SuccessCallback _onSuccess, Session::ErrorCallback _onError);
    // The error code of an HTTP status of the session service.
    static Session::ErrorCode errorForStatus(int _status);
    // Sets the state to INITIALIZING, or reports ALREADY_INITIALIZED and refuses.
    bool checkIfAlreadyInitializedAndReportFailure(const Session::ErrorCallback& _onError);
    // Takes a session answer; throws (a JSON exception) when it is not one.
    void applySessionResponse(const std::string& _text);
    // Takes the access token of a renewal answer; throws when it is not one.
    void setAccessTokenFromResponse(const std::string& _text);
    void setAccessToken(const std::string& _token, int64_t _lifetimeSeconds);
    void expireAccessToken();
    void setRefreshToken(const std::string& _token);
    bool isAttached();
    Session::AttachCallback attachCallback();
    // Hands this session to the server logger when the answer asks for it.
    void checkSdkDebugLogging(const std::string& _text);

    std::atomic<int32_t> m_state{NOT_INITIALIZED};
    IdentitySessionParameters m_parameters;
    std::string m_accessToken;
    std::string m_refreshToken;
    lang::Mutex m_sessionMutex;
    std::recursive_mutex m_tokenUpdateMutex;
    int64_t m_accessTokenExpiry = 0;
    std::shared_ptr<Player> m_currentPlayer;
    std::shared_ptr<Player> m_placeholderPlayer;
    std::string m_environmentHeader; // compact JSON, built once
    Session::AttachCallback m_attachCallback;
    std::atomic<uint64_t> m_sessionId{0};
    std::atomic<bool> m_serverLoggingOn{false};
    std::unique_ptr<core::AsyncServiceBase> m_renewal;
};

} // namespace zcs
