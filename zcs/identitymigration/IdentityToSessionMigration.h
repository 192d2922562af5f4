#pragma once
#include "zcs/core/IdentitySessionParameters.h"
#include "zcs/session/NetworkCredentials.h"
#include "zcs/session/Session.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentityToSessionMigrationImpl;

// Turns an identity of the older identity service (its refresh token kept on the
// device, or a login with network credentials) into an initialised Session: the
// identity service hands out identity tokens, the session service migrates them.
// A login the identity service refuses falls back to an ordinary session login.
// Use it on the host's thread; every call ends in exactly one callback there,
// unless the service is destroyed first. Each session handed out belongs to the
// caller.
class IdentityToSessionMigration {
public:
    using SessionCallback = std::function<void(std::shared_ptr<Session>)>;
    // The session and the player ids the answer gave for the public account ids asked for.
    using SessionAndIdsCallback = std::function<void(std::shared_ptr<Session>, const std::map<std::string, std::string>&)>;
    using ErrorCallback = Session::ErrorCallback;
    using ExistenceCallback = std::function<void(bool)>;

    explicit IdentityToSessionMigration(const IdentitySessionParameters& _parameters);
    virtual ~IdentityToSessionMigration();
    IdentityToSessionMigration(const IdentityToSessionMigration&) = delete;
    IdentityToSessionMigration& operator=(const IdentityToSessionMigration&) = delete;

    // True when the older service's refresh token is stored ("cloud" /
    // "ZumelIdentityRefreshToken"); it is read, never written.
    static bool hasMigratableIdentity();

    void restoreMigratableIdentity(SessionCallback _onSuccess, ErrorCallback _onError);
    void restoreMigratableIdentity(const std::vector<std::string>& _publicAccountIds, SessionAndIdsCallback _onSuccess,
                                   ErrorCallback _onError);
    // FACEBOOK and GAMECENTER log in through the network, ZUMEL_ACCOUNT with the
    // e-mail address and password of its token ({"email", "password"}; GAMECENTER
    // tokens are {"playerId"}). A token of the wrong form throws the JSON
    // reader's exception before anything is sent.
    void loginMigratableIdentity(const NetworkCredentials& _credentials, SessionCallback _onSuccess,
                                 ErrorCallback _onError);
    // With public account ids, a refused identity login is OTHER_ERROR: no fallback.
    void loginMigratableIdentity(const NetworkCredentials& _credentials,
                                 const std::vector<std::string>& _publicAccountIds, SessionAndIdsCallback _onSuccess,
                                 ErrorCallback _onError);
    // Whether the identity service has an account of the network user (FACEBOOK
    // and GAMECENTER only).
    void isExistingIdentityUser(const NetworkCredentials& _credentials, ExistenceCallback _onResult,
                                ErrorCallback _onError);

private:
    std::shared_ptr<IdentityToSessionMigrationImpl> m_impl;
};

} // namespace zcs
