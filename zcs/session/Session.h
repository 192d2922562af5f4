#pragma once
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/session/AccessToken.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class SessionImpl;

// The player's identity towards the backend, handed to every other service. It
// holds the access token (renewed with the refresh token when a request meets a
// 401) and describes the client in the "Zumel-App-Env" header. Callbacks of its
// operations run on the host's thread.
class Session : public IdentitySessionBase {
public:
    enum ErrorCode : int32_t {
        BAD_REQUEST = 0,
        NOT_FOUND = 1,
        GONE = 2,
        UNAUTHORIZED = 3,
        NETWORK_ERROR = 4,
        ALREADY_INITIALIZED = 5,
        STATUS_460 = 6,
        OTHER_ERROR = 7,
    };
    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(ErrorCode)>;

    explicit Session(const IdentitySessionParameters& _parameters);
    ~Session() override;

    std::vector<std::string> decorateRequest() override;
    std::string getPlayerId() override;
    std::string getUserId() override;
    std::string getAccessToken() override;
    const IdentitySessionParameters& getParameters() override;

    // Initialises the session from a refresh token: the backend's refresh answer
    // gives the access token.
    void restore(const std::string& _refreshToken, SuccessCallback _onSuccess, ErrorCallback _onError);

    AccessToken getCurrentAccessToken();
    // Renews the access token with the refresh token and blocks until the attempt
    // is over; the token is non-empty afterwards exactly when it succeeded. A
    // thread that finds another renewing waits for it and sends nothing itself.
    void updateAccessToken();
    std::string getRefreshToken();
    // The base64url text of the header environment, the "Zumel-App-Env" value.
    std::string getEnvironmentHeader();
    uint64_t getSessionId();

private:
    std::shared_ptr<SessionImpl> m_impl;
};

} // namespace zcs
