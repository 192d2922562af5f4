/*
 * Declares the migration service that stands between the kit's interface and the cloud client. The
 * configuration is used once, at construction, to build the cloud object that the restore, login
 * and lookup calls share. HasMigratableIdentity is static, so it can be asked before a service is
 * built.
 */
#pragma once
#include "crosslane/Hivelet/IdentityToSessionMigration.h"
#include "crosslane/Hivelet/ServiceConfig.h"

#include <memory>

namespace zcs {
// Declared only, which keeps the cloud header out of this one; it is a different class from the
// kit's interface of the same name.
class IdentityToSessionMigration;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The migration service over one cloud migration object; every delivered session
// is a new SessionServiceCpp around the cloud session that success produced.
class IdentityToSessionMigrationCpp : public IdentityToSessionMigration {
    KELVANE_SERVICE(IdentityToSessionMigrationCpp, IdentityToSessionMigration)

public:
    explicit IdentityToSessionMigrationCpp(const ServiceConfig& _config);
    ~IdentityToSessionMigrationCpp() override;

    // The older login's refresh token is stored.
    static bool HasMigratableIdentity();

    void RestoreMigratableIdentity(const SessionCallback& _onSuccess, const ErrorCallback& _onError) override;
    void RestoreMigratableIdentity(const std::vector<std::string>& _names, const SessionAndIdsCallback& _onSuccess,
                                   const ErrorCallback& _onError) override;
    void LoginMigratableIdentity(const NetworkCredentials& _credentials, const SessionCallback& _onSuccess,
                                 const ErrorCallback& _onError) override;
    void LoginMigratableIdentity(const NetworkCredentials& _credentials, const std::vector<std::string>& _names,
                                 const SessionAndIdsCallback& _onSuccess, const ErrorCallback& _onError) override;
    void IsExistingIdentityUser(const NetworkCredentials& _credentials, const std::function<void(bool)>& _onResult,
                                const ErrorCallback& _onError) override;

private:
    // A shared_ptr takes its deleter where the object is made, so the forward declaration is
    // enough here.
    std::shared_ptr<zcs::IdentityToSessionMigration> m_migration;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
