#pragma once
#include "crosslane/Social/FBSessionService.h"
#include "platform/social/SocialSdk.h"

#include <memory>

namespace Kelvane::Host {
class HostApplication;
struct LaunchOptions;
} // namespace Kelvane::Host

namespace Kelvane::Crosslane_Legacy {

// The session over the social SDK's login manager and access token. It passes
// the application's launch and its incoming addresses on to the SDK, which its
// login needs. (The activations reach the SDK through the app-events service,
// which the application calls.)
class FBSessionServiceIOS : public FBSessionService {
    KELVANE_SERVICE(FBSessionServiceIOS, FBSessionService)

public:
    FBSessionServiceIOS(const std::string& _appId, const std::string& _text);
    ~FBSessionServiceIOS() override;

    bool Initialise(const std::string& _appId, const std::string& _text) override;
    std::int32_t GetState() const override { return m_State; }
    bool HasAccessToken() const override;
    std::string GetAccessToken() const override;
    std::string GetGraphApiVersion() const override { return "v3.0"; }
    bool HasPermission(const std::string& _permission) const override;
    void Open(const std::vector<std::string>& _readPermissions) override;
    void Close() override;

    // Asks the login manager for the permissions the token lacks, or renews the
    // token when it lacks none.
    void OpenWithReadPermissions(const std::vector<std::string>& _readPermissions);

private:
    void OnAppLaunched(Host::HostApplication* _application, const Host::LaunchOptions& _options);
    void OnOpenUrl(Host::HostApplication* _application, const std::string& _url, const std::string& _sourceApplication,
                   const std::string& _annotation);
    // Stores the state and emits it when it changed.
    void Complete(std::int32_t _state);

    std::string m_AppId;
    std::string m_Text;
    Social::LoginManager m_LoginManager;
    std::int32_t m_State = eNoSession;
    // Set while the service lives: SDK answers arriving later find it gone.
    std::shared_ptr<FBSessionServiceIOS*> m_Alive;
};

} // namespace Kelvane::Crosslane_Legacy
