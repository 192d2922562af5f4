/*
 * Passes the requests on to a shared implementation object, which does the network work and calls
 * back. The forms that want only a session become the forms with player ids: an empty id list goes
 * in, and sessionOnly wraps the callback to drop the returned map.
 */
#include "zcs/identitymigration/IdentityToSessionMigration.h"

#include "zcs/core/CloudSettings.h"
#include "zcs/identitymigration/IdentityToSessionMigrationImpl.h"

namespace zcs {

namespace {

// The session-and-ids form of a session callback.
IdentityToSessionMigration::SessionAndIdsCallback sessionOnly(IdentityToSessionMigration::SessionCallback _onSuccess)
{
    // This wrapper is non-empty even when _onSuccess is null, so the null test is made when the
    // session arrives; without a callback the session is simply released.
    return [_onSuccess](std::shared_ptr<Session> _session, const std::map<std::string, std::string>&) {
        if (_onSuccess)
            _onSuccess(std::move(_session));
    };
}

} // namespace

// The implementation must be owned by a shared_ptr: its fallback login calls weak_from_this(),
// which would otherwise be empty and deliver no result.
IdentityToSessionMigration::IdentityToSessionMigration(const IdentitySessionParameters& _parameters)
    : m_impl(std::make_shared<IdentityToSessionMigrationImpl>(_parameters))
{
}

IdentityToSessionMigration::~IdentityToSessionMigration() = default;

bool IdentityToSessionMigration::hasMigratableIdentity()
{
    // Tells only that a token is stored, not that the identity service will accept it: a restore
    // may still fail.
    return !core::CloudSettings::get("ZumelIdentityRefreshToken").empty();
}

void IdentityToSessionMigration::restoreMigratableIdentity(SessionCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->restoreMigratableIdentity({}, sessionOnly(std::move(_onSuccess)), std::move(_onError));
}

void IdentityToSessionMigration::restoreMigratableIdentity(const std::vector<std::string>& _publicAccountIds,
                                                           SessionAndIdsCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->restoreMigratableIdentity(_publicAccountIds, std::move(_onSuccess), std::move(_onError));
}

void IdentityToSessionMigration::loginMigratableIdentity(const NetworkCredentials& _credentials,
                                                         SessionCallback _onSuccess, ErrorCallback _onError)
{
    // The empty id list also permits the fallback: after a refusal, the implementation tries an
    // ordinary session login only when no ids were asked for.
    m_impl->loginMigratableIdentity(_credentials, {}, sessionOnly(std::move(_onSuccess)), std::move(_onError));
}

void IdentityToSessionMigration::loginMigratableIdentity(const NetworkCredentials& _credentials,
                                                         const std::vector<std::string>& _publicAccountIds,
                                                         SessionAndIdsCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->loginMigratableIdentity(_credentials, _publicAccountIds, std::move(_onSuccess), std::move(_onError));
}

void IdentityToSessionMigration::isExistingIdentityUser(const NetworkCredentials& _credentials,
                                                        ExistenceCallback _onResult, ErrorCallback _onError)
{
    m_impl->isExistingIdentityUser(_credentials, std::move(_onResult), std::move(_onError));
}

} // namespace zcs
