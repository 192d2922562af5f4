#pragma once
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/RenewableIdentity.h"
#include "zcs/session/AccessToken.h"
#include "zcs/session/NetworkCredentials.h"
#include "zcs/session/Player.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class SessionImpl;

// The player's identity towards the backend, handed to every other service. It is
// initialised once, by registering a new player, logging in with an external
// network, restoring from a refresh token or attaching to tokens the host
// supplies; afterwards it holds the access token (renewed with the refresh token
// when a request meets a 401), the refresh token (kept in the registry) and the
// current player, and describes the client in the "Zumel-App-Env" header.
// Use it on the host's thread; the callbacks of its operations run there.
class Session : public IdentitySessionBase, public RenewableIdentity {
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
    // The kind of ids findPlayers looks for.
    enum IdType : int32_t { ID = 0, FACEBOOK_ID = 1, GAMECENTER_ID = 2, DUMMY_ID = 3 };

    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(ErrorCode)>;
    using TokenCallback = std::function<void(const AccessToken&)>;
    // Returns a session answer text (attach) or a renewal answer text (renewals).
    using AttachCallback = std::function<std::string()>;
    using PlayersCallback = std::function<void(const std::map<std::string, OtherPlayer>&)>;

    explicit Session(const IdentitySessionParameters& _parameters);
    ~Session() override;

    std::vector<std::string> decorateRequest() override;
    std::string getPlayerId() override;
    std::string getUserId() override;
    std::string getAccessToken() override;
    const IdentitySessionParameters& getParameters() override;
    bool isRefreshTokenEmpty() override;
    bool renewAccessToken() override;

    // True when a refresh token is stored for restore().
    static bool hasRestorableSession();

    // The four ways to initialise; each fails with ALREADY_INITIALIZED while
    // another has succeeded or is in progress.
    void registerPlayer(SuccessCallback _onSuccess, ErrorCallback _onError);
    // Throws zcs::Exception "Invalid network" for credentials of no known network.
    virtual void login(const NetworkCredentials& _credentials, SuccessCallback _onSuccess, ErrorCallback _onError);
    // With the stored refresh token.
    virtual void restore(SuccessCallback _onSuccess, ErrorCallback _onError);
    void restore(const std::string& _refreshToken, SuccessCallback _onSuccess, ErrorCallback _onError);
    // Takes the session answer the host's callback returns, and asks it again for
    // each renewal of the access token. Throws zcs::Exception when the callback is
    // empty. There is no success callback.
    void attach(AttachCallback _onAttachedTokenUpdateRequested, ErrorCallback _onError);
    // Initialises from a session answer another service received; false when it
    // is not one.
    bool initializeFromResponse(const std::string& _text);

    // The current player; before initialisation an empty player whose network
    // operations fail (this is logged).
    std::shared_ptr<Player> getCurrentPlayer();
    // Players by their ids of the kind; refused before any initialisation.
    void findPlayers(IdType _type, const std::vector<std::string>& _ids, PlayersCallback _onSuccess,
                     ErrorCallback _onError);

    AccessToken getCurrentAccessToken();
    // Renews the access token; the callbacks run on the host's thread.
    void updateAccessToken(TokenCallback _onSuccess, ErrorCallback _onError);
    // Renews the access token and blocks until the attempt is over; the token is
    // unexpired afterwards exactly when it succeeded. A thread that finds another
    // renewing waits for it and sends nothing itself when that one succeeded.
    void updateAccessToken();
    std::string getRefreshToken();
    // The base64url text of the header environment, the "Zumel-App-Env" value.
    std::string getEnvironmentHeader();
    uint64_t getSessionId();

private:
    std::shared_ptr<SessionImpl> m_impl;
};

} // namespace zcs
