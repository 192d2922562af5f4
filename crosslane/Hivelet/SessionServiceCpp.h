#pragma once
#include "crosslane/Hivelet/ServiceConfig.h"
#include "crosslane/Hivelet/SessionService.h"

#include "zcs/session/Session.h"

#include <memory>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The session service over one shared cloud session, which the platform service
// takes as the identity of every other cloud object of the kit.
class SessionServiceCpp : public SessionService {
    KELVANE_SERVICE(SessionServiceCpp, SessionService)

public:
    // A new, uninitialised cloud session.
    explicit SessionServiceCpp(const ServiceConfig& _config);
    // Shares a session made elsewhere (a migrated identity).
    explicit SessionServiceCpp(std::shared_ptr<zcs::Session> _session);
    ~SessionServiceCpp() override;

    // A refresh token is stored for Restore.
    static bool HasRestorableSession();
    std::shared_ptr<zcs::Session> GetCloudSession() const { return m_session; }

    void RegisterPlayer(const SuccessCallback& _onSuccess, const ErrorCallback& _onError) override;
    void Login(const NetworkCredentials& _credentials, const SuccessCallback& _onSuccess,
               const ErrorCallback& _onError) override;
    void Restore(const SuccessCallback& _onSuccess, const ErrorCallback& _onError) override;
    void Restore(const std::string& _refreshToken, const SuccessCallback& _onSuccess,
                 const ErrorCallback& _onError) override;
    void Attach(const std::function<std::string()>& _provider, const ErrorCallback& _onError) override;
    Player GetCurrentPlayer() override;
    void FindPlayers(IdType _type, const std::vector<std::string>& _ids, const PlayersCallback& _onSuccess,
                     const ErrorCallback& _onError) override;
    std::string GetRefreshToken() override;
    AccessToken GetAccessToken() override;
    void UpdateAccessToken(const TokenCallback& _onSuccess, const ErrorCallback& _onError) override;
    void UpdateAccessToken() override;
    std::string GetEnvironmentHeader() override;
    uint64_t GetSessionId() override;
    void SetVariable(const std::string& _name, const zcs::Variant& _value) override;

private:
    std::shared_ptr<zcs::Session> m_session;
};

// The cloud session's error callback for a kit one: the number passes unchanged.
zcs::Session::ErrorCallback ToCloudErrorCallback(const SessionService::ErrorCallback& _onError);

} // namespace Kelvane::Crosslane_Legacy::Hivelet
