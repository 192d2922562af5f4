#pragma once
#include "crosslane/Social/SocialUser.h"
#include "engine/Signals/Delegate.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

using SocialUserList = std::vector<std::shared_ptr<SocialUser>>;

// (request id, FBRequestError code, reply) of a graph request.
using GraphRequestCompletion = Delegate3<std::int32_t, std::int32_t, const Json::Value&>;
// (failed, results as JSON text) of a dialog.
using DialogCompletion = Delegate2<bool, const std::string&>;

// What the caller fills for a request dialog.
struct SocialDialogContent {
    // Game request: 1 and 2 become the recipient filter, anything else none.
    std::int32_t filters = 0;
    // Game request: 0 to 3 become the action type, anything else none.
    std::int32_t actionType = -1;
    // App invite: the link the invitation carries.
    std::string appLinkUrl;
    // Game request: its message, title, attached data and recipients' user ids.
    std::string message;
    std::string title;
    std::string data;
    std::vector<std::string> recipients;
};

// How a network reports back to its social service: one entry each, filled by
// the service; an empty entry is not called.
struct SocialNetworkListener {
    Delegate1<const std::string&> openedWithUrl;  // 1: the URL
    Delegate1<std::int32_t> loginResult;          // 2: error code
    Delegate1<std::int32_t> loggedOut;            // 3: error code
    Delegate1<std::int32_t> notification4;        // 4: value
    Delegate2<std::int32_t, std::int32_t> currentUserLoaded; // 5: error code, extra
    Delegate2<std::int32_t, std::int32_t> friendsLoaded;     // 6: error code, extra
    Delegate1<std::int32_t> notification7;        // 7: value
    Delegate2<std::int32_t, std::int32_t> notification8;     // 8: two values
    Delegate1<std::int32_t> publishResult;        // 9: error code
    Delegate2<std::int32_t, std::int32_t> notification10;    // 10: two values
};

// The work of one concrete social network behind the social service. Error
// codes it reports: 0 success, 4 failure. Main thread only.
class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;

    virtual bool Initialise(const std::string& _appId, const std::string& _text) = 0;
    // Deletes the request object of that id on the network; the answer is not read.
    virtual void DeleteRequest(const std::string& _requestObjectId) = 0;
    virtual void Login(const std::vector<std::string>& _readPermissions) = 0;
    virtual void Logout() = 0;
    virtual void LoadCurrentUser() = 0;
    virtual void LoadFriends() = 0;
    virtual void ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion) = 0;
    virtual void ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion) = 0;
    // The request's id, -1 when nothing was sent.
    virtual std::int32_t SendGraphRequest(const std::string& _path, const GraphRequestCompletion& _completion,
                                          bool _hasQuery, std::int32_t _method) = 0;
    // Publishes an action; the result reaches listener 9. The request's id, or -1.
    virtual std::int32_t PublishAction(const std::string& _namespace, const std::string& _action,
                                       const std::string& _objectType, const std::string& _objectValue) = 0;
    // Empty when there is none.
    virtual std::string GetAccessToken() const = 0;
    // The signed-in user's picture; empty without a user.
    virtual std::string GetPictureUrl() const = 0;
    virtual std::string GetPictureUrl(std::int32_t _width, std::int32_t _height) const = 0;
    virtual std::shared_ptr<SocialUser> FindFriend(const std::string& _userId) const = 0;
    // Null when no user is signed in and loaded.
    virtual std::shared_ptr<SocialUser> GetCurrentUser() const = 0;
    virtual const SocialUserList& GetFriends() const = 0;
    virtual const SocialUserList& GetAppFriends() const = 0;
    virtual const SocialUserList& GetOtherFriends() const = 0;
    virtual bool HasAccessToken() const = 0;
    virtual void update() = 0;
    virtual std::string GetNetworkName() const = 0;
    virtual std::string GetNetworkShortName() const = 0;
    virtual std::string GetUserKey() const = 0;
    virtual std::string GetUserIdKey() const = 0;
    virtual std::string GetIdKey() const = 0;
    virtual std::string GetIdListKey() const = 0;

    SocialNetworkListener m_Listener;
};

} // namespace Kelvane::Crosslane_Legacy
