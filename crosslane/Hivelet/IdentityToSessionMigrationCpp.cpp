/*
 * Adapts the cloud migration's restore, login and lookup calls to the kit's types. On the way in,
 * credentials and callbacks are converted; on the way out, a cloud session is wrapped in a
 * SessionServiceCpp before the caller sees it. Calls that carry credentials run through Guarded,
 * while the restore calls have none to convert and go straight to the cloud object.
 */
#include "crosslane/Hivelet/IdentityToSessionMigrationCpp.h"

#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "zcs/identitymigration/IdentityToSessionMigration.h"

#include <functional>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

// Both sides have a class called IdentityToSessionMigration: the zcs prefix marks the cloud's, and
// the bare name here is the kit's interface.
zcs::IdentityToSessionMigration::SessionCallback ToCloudSession(const IdentityToSessionMigration::SessionCallback& _onSuccess)
{
    // The callback is captured by value because the answer may come after the caller's reference
    // has gone. Nothing of the migration service is captured, so the wrapper does not depend on
    // that object.
    return [_onSuccess](std::shared_ptr<zcs::Session> _session) {
        _onSuccess(std::make_shared<SessionServiceCpp>(std::move(_session)));
    };
}

zcs::IdentityToSessionMigration::SessionAndIdsCallback ToCloudSessionAndIds(
    const IdentityToSessionMigration::SessionAndIdsCallback& _onSuccess)
{
    // The ids are handed on by reference, so a callback that needs them later copies them.
    return [_onSuccess](std::shared_ptr<zcs::Session> _session, const std::map<std::string, std::string>& _ids) {
        _onSuccess(std::make_shared<SessionServiceCpp>(std::move(_session)), _ids);
    };
}

// Credentials the cloud migration cannot read end in the caller's error callback.
void Guarded(const IdentityToSessionMigration::ErrorCallback& _onError, const std::function<void()>& _call)
{
    // The fallback holds _onError by reference, so it must run before Guarded returns and must not
    // be stored.
    SendWithCredentials("IdentityToSessionMigration", _call, [&_onError] { _onError(SessionService::OtherError); });
}

} // namespace

IdentityToSessionMigrationCpp::IdentityToSessionMigrationCpp(const ServiceConfig& _config)
    : m_migration(std::make_shared<zcs::IdentityToSessionMigration>(ToCloudParameters(_config)))
{
}

IdentityToSessionMigrationCpp::~IdentityToSessionMigrationCpp() = default;

bool IdentityToSessionMigrationCpp::HasMigratableIdentity()
{
    return zcs::IdentityToSessionMigration::hasMigratableIdentity();
}

void IdentityToSessionMigrationCpp::RestoreMigratableIdentity(const SessionCallback& _onSuccess,
                                                              const ErrorCallback& _onError)
{
    // Without a migration object the call ends silently, and neither callback runs.
    if (m_migration)
        m_migration->restoreMigratableIdentity(ToCloudSession(_onSuccess), ToCloudErrorCallback(_onError));
}

void IdentityToSessionMigrationCpp::RestoreMigratableIdentity(const std::vector<std::string>& _names,
                                                              const SessionAndIdsCallback& _onSuccess,
                                                              const ErrorCallback& _onError)
{
    if (m_migration)
        m_migration->restoreMigratableIdentity(_names, ToCloudSessionAndIds(_onSuccess), ToCloudErrorCallback(_onError));
}

void IdentityToSessionMigrationCpp::LoginMigratableIdentity(const NetworkCredentials& _credentials,
                                                            const SessionCallback& _onSuccess,
                                                            const ErrorCallback& _onError)
{
    if (!m_migration)
        return;
    Guarded(_onError, [&] {
        // The credentials are converted inside the lambda, not ahead of it, so that an exception
        // from the conversion is raised within the guarded call. The by-reference capture relies
        // on the lambda running before this method returns.
        m_migration->loginMigratableIdentity(ToCloudCredentials(_credentials), ToCloudSession(_onSuccess),
                                             ToCloudErrorCallback(_onError));
    });
}

void IdentityToSessionMigrationCpp::LoginMigratableIdentity(const NetworkCredentials& _credentials,
                                                            const std::vector<std::string>& _names,
                                                            const SessionAndIdsCallback& _onSuccess,
                                                            const ErrorCallback& _onError)
{
    if (!m_migration)
        return;
    Guarded(_onError, [&] {
        m_migration->loginMigratableIdentity(ToCloudCredentials(_credentials), _names, ToCloudSessionAndIds(_onSuccess),
                                             ToCloudErrorCallback(_onError));
    });
}

void IdentityToSessionMigrationCpp::IsExistingIdentityUser(const NetworkCredentials& _credentials,
                                                           const std::function<void(bool)>& _onResult,
                                                           const ErrorCallback& _onError)
{
    if (!m_migration)
        return;
    Guarded(_onError, [&] {
        // _onResult goes through unwrapped, since a plain bool needs no conversion to a kit type.
        m_migration->isExistingIdentityUser(ToCloudCredentials(_credentials), _onResult,
                                            ToCloudErrorCallback(_onError));
    });
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
