#pragma once
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/identitymigration/IdentityToSessionMigration.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zcs {

// The migration service: its requests answer on its worker thread
// "IdentityToSessionMigration", which also sends the next request of a chain;
// results reach the caller through the service's callback queue. Sessions are
// made on the host's thread only, like every service. The requests to the older
// identity service are in LegacyIdentityRequests.cpp.
class IdentityToSessionMigrationImpl : public core::AsyncServiceBase,
                                       public std::enable_shared_from_this<IdentityToSessionMigrationImpl> {
public:
    using TokenCallback = std::function<void(const std::string& _accessToken, const std::string& _refreshToken)>;
    using FailureCallback = std::function<void(Session::ErrorCode, const std::string& _message)>;
    using AttributesCallback = std::function<void(const util::JSON& _attributes)>;
    using ExistsCallback = std::function<void(bool _exists, const util::JSON& _attributes)>;

    explicit IdentityToSessionMigrationImpl(const IdentitySessionParameters& _parameters);
    ~IdentityToSessionMigrationImpl() override;

    void restoreMigratableIdentity(const std::vector<std::string>& _publicAccountIds,
                                   IdentityToSessionMigration::SessionAndIdsCallback _onSuccess,
                                   IdentityToSessionMigration::ErrorCallback _onError);
    // A refused identity login falls back to a session login only when no public
    // account ids are asked for.
    void loginMigratableIdentity(const NetworkCredentials& _credentials,
                                 const std::vector<std::string>& _publicAccountIds,
                                 IdentityToSessionMigration::SessionAndIdsCallback _onSuccess,
                                 IdentityToSessionMigration::ErrorCallback _onError);
    void isExistingIdentityUser(const NetworkCredentials& _credentials,
                                IdentityToSessionMigration::ExistenceCallback _onResult,
                                IdentityToSessionMigration::ErrorCallback _onError);

    // The status of the older service's registration: its error code and message.
    static std::pair<Session::ErrorCode, std::string> mapIdentityStatus(int _status);

private:
    void migrate(const std::string& _refreshToken, const std::string& _accessToken,
                 const std::vector<std::string>& _publicAccountIds,
                 IdentityToSessionMigration::SessionAndIdsCallback _onSuccess,
                 IdentityToSessionMigration::ErrorCallback _onError);
    void fallbackSessionLoginWithCredentials(const NetworkCredentials& _credentials,
                                             IdentityToSessionMigration::SessionCallback _onSuccess,
                                             IdentityToSessionMigration::ErrorCallback _onError);
    // Posts the error callback, when there is one.
    void postError(const IdentityToSessionMigration::ErrorCallback& _onError, Session::ErrorCode _code);

    // The older identity service.
    void identityRegisterOrRestore(const std::string& _refreshToken, TokenCallback _onTokens,
                                   FailureCallback _onFailure);
    void identityLoginWithCredentials(const NetworkCredentials& _credentials, TokenCallback _onTokens,
                                      FailureCallback _onFailure);
    void identityLoginWithZumelId(const std::string& _email, const std::string& _password, TokenCallback _onTokens,
                                  FailureCallback _onFailure);
    void performZumelIdLogin(const std::string& _accessToken, const std::string& _email, const std::string& _password,
                             TokenCallback _onTokens, FailureCallback _onFailure);
    void identityLoginWithExternalNetwork(const std::string& _provider, const util::JSON& _attributes,
                                          TokenCallback _onTokens, FailureCallback _onFailure);
    void performLoginWithExternalNetwork(const std::string& _accessToken, const std::string& _provider,
                                         const util::JSON& _attributes, TokenCallback _onTokens,
                                         FailureCallback _onFailure);
    // POSTs a login of the older service under its access token; the answer's tokens,
    // or the failure with the message for a player not found or an unreadable answer.
    void sendIdentityLogin(Request _request, const std::string& _accessToken, const char* _notFound,
                           const char* _unreadable, TokenCallback _onTokens, FailureCallback _onFailure);
    void checkIdentityUserExists(const NetworkCredentials& _credentials, ExistsCallback _onResult,
                                 FailureCallback _onFailure);
    void prepareExternalAttributes(const NetworkCredentials& _credentials, AttributesCallback _onAttributes,
                                   FailureCallback _onFailure);
    // The account id sent as "installationId": the registry's "id"/"accountUUID",
    // made from the installation id when missing.
    static std::string accountId();

    IdentitySessionParameters m_parameters;
    // Sessions of fallback logins until their result is delivered; host thread only.
    std::vector<std::shared_ptr<Session>> m_fallbackSessions;
};

// The "playerIds" of a migration answer: texts as they are, other values as JSON
// text; none (logged) for an answer of another shape.
std::map<std::string, std::string> readMigratedPlayerIds(const std::string& _answer);

} // namespace zcs
