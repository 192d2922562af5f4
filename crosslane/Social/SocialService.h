#pragma once
#include "crosslane/Service.h"
#include "crosslane/Social/SocialNetwork.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Kelvane::Crosslane_Legacy {

class HttpRequestService;
class RemoteSettingsService;

// The game's single door to a social network: login and logout with read
// permissions, the token, the signed-in user and the friends, graph requests
// and the request dialogs. It owns the network that does the work and
// re-emits the network's reports on its signals, keeping a login state. Without
// an application id there is no network: the operations then do nothing and
// answer empty, and the game goes on without social features. Main thread only.
class SocialService : public Service {
    KELVANE_SERVICE(SocialService, Service)

public:
    enum State : std::int32_t {
        eIdle = 0,
        eLoggingIn = 2,
        eLoggedIn = 3,
        eLoginFailed = 4,
        eLoggingOut = 5,
        eLoggedOut = 6,
        eNotified = 8,
    };

    // Type 0 with a non-empty "appId" parameter makes the social network over
    // the HTTP service; the remote settings are not read.
    SocialService(std::int32_t _networkType, const std::map<std::string, std::string>& _parameters,
                  HttpRequestService* _http, RemoteSettingsService* _remoteSettings);
    ~SocialService() override;

    void update(float _frameTimeMs) override;
    void ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion);
    void ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion);
    // The request's id; -1 when nothing was sent.
    std::int32_t SendGraphRequest(const std::string& _path, const GraphRequestCompletion& _completion, bool _hasQuery,
                                  std::int32_t _method);
    // False for a type other than 0, parameters without "appId", or no network.
    bool Initialise(std::int32_t _networkType, const std::map<std::string, std::string>& _parameters);
    // Sets eLoggingIn, then asks the network; the answer comes on m_LoginResult.
    void Login(const std::vector<std::string>& _readPermissions);
    // Sets eLoggingOut, then asks the network; the answer comes on m_LoggedOut.
    void Logout();
    void DeleteRequest(const std::string& _requestObjectId);
    void LoadCurrentUser();
    void LoadFriends();
    bool HasAccessToken() const;
    std::string GetAccessToken() const;
    std::shared_ptr<SocialUser> GetCurrentUser() const;
    std::int32_t GetState() const { return m_State; }
    std::int32_t GetNetworkType() const { return m_NetworkType; }
    // Null without an application id.
    SocialNetwork* GetSocialNetwork() const { return m_SocialNetwork.get(); }

    // (URL, its query's key/value pairs in lower case)
    Signal2<const std::string&, const std::map<std::string, std::string>&> m_OpenedWithUrl;
    Signal1<std::int32_t> m_LoginResult;
    Signal1<std::int32_t> m_LoggedOut;
    Signal1<std::int32_t> m_Notification4;
    Signal2<std::int32_t, std::int32_t> m_CurrentUserLoaded;
    Signal2<std::int32_t, std::int32_t> m_FriendsLoaded;
    Signal1<std::int32_t> m_Notification7;
    Signal2<std::int32_t, std::int32_t> m_Notification8;
    Signal1<std::int32_t> m_PublishResult;
    Signal2<std::int32_t, std::int32_t> m_Notification10;

private:
    void OnOpenedWithUrl(const std::string& _url);
    void OnLoginResult(std::int32_t _code);
    void OnLoggedOut(std::int32_t _code);
    void OnNotification4(std::int32_t _value);
    void OnCurrentUserLoaded(std::int32_t _code, std::int32_t _extra);
    void OnFriendsLoaded(std::int32_t _code, std::int32_t _extra);
    void OnNotification7(std::int32_t _value);
    void OnNotification8(std::int32_t _first, std::int32_t _second);
    void OnPublishResult(std::int32_t _code);
    void OnNotification10(std::int32_t _first, std::int32_t _second);

    std::unique_ptr<SocialNetwork> m_SocialNetwork;
    std::int32_t m_NetworkType;
    std::int32_t m_State = eIdle;
};

} // namespace Kelvane::Crosslane_Legacy
