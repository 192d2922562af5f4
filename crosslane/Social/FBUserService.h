#pragma once
#include "crosslane/Service.h"
#include "crosslane/Social/FBUser.h"
#include "engine/Signals/Signal.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

class FBRequestService;
class FBSessionService;

// What a failed load reports; it lives only during the emission.
struct FBRequestErrorRecord {
    std::string domain;
    std::int32_t code;
    std::string message;
};

// Loads the signed-in user and the user's friends (the first page) through the
// graph. Every session state change forgets both. Owned by the social network;
// main thread only.
class FBUserService : public Service {
    KELVANE_SERVICE(FBUserService, Service)

public:
    // Both outlive the service.
    FBUserService(FBSessionService* _session, FBRequestService* _requests);
    ~FBUserService() override;

    // Without a token nothing is sent and nothing emitted.
    void startLoadLocalUser();
    void startLoadLocalUserFriends();

    // Null before a successful load.
    const std::shared_ptr<FBUser>& GetCurrentUser() const { return m_CurrentUser; }
    // Null while the friends are not loaded.
    const std::vector<std::shared_ptr<FBUser>>* GetFriends() const { return m_FriendsLoaded ? &m_Friends : nullptr; }
    // The first friend of that id, or null.
    std::shared_ptr<FBUser> FindFriend(const std::string& _id) const;

    // 0 after a successful load.
    Signal1<std::int32_t> onUserLoaded;
    Signal1<std::int32_t> onFriendsLoaded;
    // After every reply: null on success.
    Signal1<const FBRequestErrorRecord*> onUserResult;
    Signal1<const FBRequestErrorRecord*> onFriendsResult;

private:
    void OnSessionStateChanged(std::int32_t _state);
    void OnUserReply(std::int32_t _id, std::int32_t _code, const Json::Value& _reply);
    void OnFriendsReply(std::int32_t _id, std::int32_t _code, const Json::Value& _reply);
    void FailUserLoad();

    bool m_FriendsLoaded = false;
    FBSessionService* m_Session;
    FBRequestService* m_Requests;
    std::shared_ptr<FBUser> m_CurrentUser;
    std::vector<std::shared_ptr<FBUser>> m_Friends;
};

} // namespace Kelvane::Crosslane_Legacy
