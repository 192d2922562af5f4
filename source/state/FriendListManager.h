#pragma once
#include "crosslane/HttpRequestService.h"
#include "engine/Application/AppComponent.h"
#include "engine/Signals/SignalListener.h"
#include "source/state/Friend.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

// The player's friends on the social network, fetched anew at each social
// sign-in: read page by page from the graph, each given a picture address sized
// for the screen, then matched to their backend players. Signing out forgets
// them. Everything that sends or shows something between friends works from
// this list. Answers arrive on the main thread from the kit's updates.
class FriendListManager : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(FriendListManager, AppComponent)

public:
    // Friends by social id.
    using FriendMap = std::map<std::string, Friend>;
    using SuccessCallback = std::function<void(const FriendMap&)>;
    using ErrorCallback = std::function<void()>;

    // The friend cache file, deleted at sign-out.
    static constexpr const char* kCacheFile = "cache://fbf.json";
    // The picture side to ask for, width in the low and height in the high 16 bits;
    // set by the game at start-up (null: 50 by 50).
    static uint32_t (*s_pictureSize)();

    FriendListManager();
    ~FriendListManager() override;

    // Starts a fetch, replacing the callbacks of one running. The success callback
    // gets the friends once, at the end; the error callback runs at most once, when
    // the fetch fails before any friend was read.
    void FetchFriendList(SuccessCallback _onSuccess, ErrorCallback _onError);
    const FriendMap& GetFriends() const { return m_friends; }
    // Null when there is no such friend.
    const Friend* GetFriend(const std::string& _socialId) const;
    // The first friend, in social-id order, who plays as that backend account; null when none.
    const Friend* GetFriendByZumelId(const std::string& _accountId) const;
    bool AreZumelIdsReady() const { return m_zumelIdsReady; }
    // Asks the backend which players the friends are; without a session nothing happens.
    void TryGetZumelIds();

private:
    void OnFirstPage(int32_t _requestId, int32_t _error, const Json::Value& _page);
    void OnNextPage(Crosslane_Legacy::HttpRequestService::RequestHandle _request,
                    const Crosslane_Legacy::HttpRequestService::Response& _response);
    // Reads the page's friends, then asks for the next page or completes the fetch.
    void ReadPage(const Json::Value& _page);
    // A later page failed: the friends so far complete the fetch, or it fails.
    void EndWithFriendsSoFar(const char* _why);
    void Complete();
    void OnConnectionStateChanged(int32_t _state);

    bool m_zumelIdsReady = false;
    FriendMap m_friends;
    SuccessCallback m_onSuccess;
    ErrorCallback m_onError;
    // Backend answers may outlive the manager: they hold this weakly.
    std::shared_ptr<FriendListManager*> m_self;
};

} // namespace Kelvane::Fizzgrove
