#pragma once
#include "crosslane/Social/SocialNetwork.h"

#include <memory>

namespace Kelvane::Crosslane_Legacy {

class FBDialogServiceIOS;
class FBRequestService;
class FBSessionServiceIOS;
class FBUserService;
class HttpRequestService;
struct FBRequestErrorRecord;

// The social network of this game: the session, graph request, user and dialog
// services behind the network interface, with the signed-in user's friends in
// three lists (all, app users, others). It registers the request and session
// services with the registry, which owns them; it owns the other two. Lives as
// long as its social service; main thread only.
class FacebookNetwork : public SocialNetwork {
public:
    FacebookNetwork(const std::string& _appId, HttpRequestService* _http);
    ~FacebookNetwork() override;

    bool Initialise(const std::string& _appId, const std::string& _text) override;
    // A graph request on the id with the request method 4 (sent as GET).
    void DeleteRequest(const std::string& _requestObjectId) override;
    void Login(const std::vector<std::string>& _readPermissions) override;
    void Logout() override;
    void LoadCurrentUser() override;
    void LoadFriends() override;
    void ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion) override;
    void ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion) override;
    std::int32_t SendGraphRequest(const std::string& _path, const GraphRequestCompletion& _completion, bool _hasQuery,
                                  std::int32_t _method) override;
    std::int32_t PublishAction(const std::string& _namespace, const std::string& _action,
                               const std::string& _objectType, const std::string& _objectValue) override;
    std::string GetAccessToken() const override;
    std::string GetPictureUrl() const override;
    std::string GetPictureUrl(std::int32_t _width, std::int32_t _height) const override;
    std::shared_ptr<SocialUser> FindFriend(const std::string& _userId) const override;
    std::shared_ptr<SocialUser> GetCurrentUser() const override;
    const SocialUserList& GetFriends() const override { return m_AllFriends; }
    const SocialUserList& GetAppFriends() const override { return m_AppFriends; }
    const SocialUserList& GetOtherFriends() const override { return m_OtherFriends; }
    bool HasAccessToken() const override;
    void update() override {}
    std::string GetNetworkName() const override { return "facebook"; }
    std::string GetNetworkShortName() const override { return "fb"; }
    std::string GetUserKey() const override { return "facebookUser"; }
    std::string GetUserIdKey() const override { return "fbUserID"; }
    std::string GetIdKey() const override { return "facebookId"; }
    std::string GetIdListKey() const override { return "facebookIdList"; }

private:
    void OnSessionStateChanged(std::int32_t _state);
    void OnFriendsResult(const FBRequestErrorRecord* _error);
    void OnUserResult(const FBRequestErrorRecord* _error);
    void OnPublishResult(std::int32_t _id, std::int32_t _code, const Json::Value& _reply);
    void ClearFriends();

    SocialUserList m_AllFriends;
    SocialUserList m_AppFriends;
    SocialUserList m_OtherFriends;
    std::unique_ptr<FBUserService> m_UserService;
    std::unique_ptr<FBDialogServiceIOS> m_DialogService;
    FBSessionServiceIOS* m_SessionService;
    FBRequestService* m_RequestService;
};

} // namespace Kelvane::Crosslane_Legacy
