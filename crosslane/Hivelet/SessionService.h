#pragma once
#include "crosslane/Hivelet/AccessToken.h"
#include "crosslane/Hivelet/NetworkCredentials.h"
#include "crosslane/Hivelet/Player.h"
#include "crosslane/Service.h"
#include "zcs/core/Variant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The game's door to the backend identity: registers, logs in, restores or
// attaches the player's session and exposes its player and tokens. The
// application keeps it by shared pointer, outside the registry. Callbacks run on
// the main thread, carrying the cloud session's error numbers unchanged.
class SessionService : public Service {
    KELVANE_SERVICE(SessionService, Service)

public:
    enum ErrorCode : int32_t {
        BadRequest = 0,
        NotFound = 1, // Login: no backend player is linked to the account
        Gone = 2,
        Unauthorised = 3,
        ConnectionFailed = 4,
        AlreadyInitialised = 5,
        Status460 = 6,
        OtherError = 7,
    };
    enum IdType : int32_t { PlayerId = 0, FacebookId = 1, GameCenterId = 2, DummyId = 3 };

    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(ErrorCode)>;
    using PlayersCallback = std::function<void(const std::map<std::string, OtherPlayer>&)>;
    using TokenCallback = std::function<void(const AccessToken&)>;

    // One of the four initialisations runs once; another fails with AlreadyInitialised.
    virtual void RegisterPlayer(const SuccessCallback& _onSuccess, const ErrorCallback& _onError) = 0;
    virtual void Login(const NetworkCredentials& _credentials, const SuccessCallback& _onSuccess,
                       const ErrorCallback& _onError) = 0;
    // From the refresh token the cloud client stored.
    virtual void Restore(const SuccessCallback& _onSuccess, const ErrorCallback& _onError) = 0;
    virtual void Restore(const std::string& _refreshToken, const SuccessCallback& _onSuccess,
                         const ErrorCallback& _onError) = 0;
    // _provider returns the session document of a session owned elsewhere; it
    // must not be empty.
    virtual void Attach(const std::function<std::string()>& _provider, const ErrorCallback& _onError) = 0;
    virtual Player GetCurrentPlayer() = 0;
    virtual void FindPlayers(IdType _type, const std::vector<std::string>& _ids, const PlayersCallback& _onSuccess,
                             const ErrorCallback& _onError) = 0;
    virtual std::string GetRefreshToken() = 0;
    virtual AccessToken GetAccessToken() = 0;
    virtual void UpdateAccessToken(const TokenCallback& _onSuccess, const ErrorCallback& _onError) = 0;
    // Blocks until the renewal is over.
    virtual void UpdateAccessToken() = 0;
    // The "Zumel-App-Env" header value.
    virtual std::string GetEnvironmentHeader() = 0;
    // 0 before a session answer with a "sessionId".
    virtual uint64_t GetSessionId() = 0;
    virtual void SetVariable(const std::string& _name, const zcs::Variant& _value) = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
