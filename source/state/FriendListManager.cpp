/*
 * Fetches the social friends page by page, keeps them by social id and adds the backend player to
 * those it can match. FetchFriendList stores the callbacks and asks for the first page; ReadPage
 * then collects the entries and either requests the next page, which comes back through
 * OnNextPage, or ends in Complete. Complete reports the friends before TryGetZumelIds asks the
 * current session for their players, so the matches arrive after the success callback. The steps
 * share one list and one pair of callbacks. A change to the signed-out state empties the list.
 */
#include "source/state/FriendListManager.h"

#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/FBRequestService.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "platform/services/PercentEncoding.h"
#include "source/state/ConnectionManager.h"

#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::HttpRequestService;
using Crosslane_Legacy::ServiceManager;
using Crosslane_Legacy::Hivelet::OtherPlayer;
using Crosslane_Legacy::Hivelet::SessionService;

constexpr const char* kFriendsPath = "me/friends?fields=id,name";
constexpr uint32_t kSmallestPicture = 50 | (50 << 16);

void LogFriends(const std::string& _text)
{
    Engine::LogInfo(("friends: " + _text).c_str());
}

// Only builds the address; nothing is downloaded here. A size of 100 | (200 << 16) gives
// "picture?width=100&height=200": the mask keeps the low half and the shift brings down the high
// half.
std::string PictureUrl(const std::string& _socialId)
{
    const uint32_t size = FriendListManager::s_pictureSize != nullptr ? FriendListManager::s_pictureSize()
                                                                       : kSmallestPicture;
    std::string base = Crosslane_Legacy::GetGraphEndpoint();
    // The base ends in "/", as every graph address built on it does.
    base.pop_back();
    // The id comes from the graph's reply: escaped, it can only name a user.
    return base + "/" + Platform::PercentEscape(_socialId) + "/picture?width=" + std::to_string(size & 0xffff)
           + "&height=" + std::to_string(size >> 16);
}

} // namespace

uint32_t (*FriendListManager::s_pictureSize)() = nullptr;

// m_self is the one lasting owner of the pointer to this manager, so destroying the manager makes
// the weak copy held by a backend answer expire.
FriendListManager::FriendListManager() : m_self(std::make_shared<FriendListManager*>(this))
{
    ConnectionManager::GetInstance().onStateChanged.Connect({this, &FriendListManager::OnConnectionStateChanged});
}

FriendListManager::~FriendListManager()
{
    ConnectionManager::GetInstance().onStateChanged.Disconnect({this, &FriendListManager::OnConnectionStateChanged});
}

void FriendListManager::FetchFriendList(SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_onSuccess = std::move(_onSuccess);
    m_onError = std::move(_onError);
    auto* social = ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    // A missing service or a negative return takes the same path as a failed answer, so the error
    // callback can run before FetchFriendList returns.
    if (social == nullptr || social->SendGraphRequest(kFriendsPath, {this, &FriendListManager::OnFirstPage}, true, 0) < 0)
        OnFirstPage(-1, Crosslane_Legacy::eFBRequestFailed, Json::Value());
}

void FriendListManager::OnFirstPage(int32_t /*_requestId*/, int32_t _error, const Json::Value& _page)
{
    if (_error == Crosslane_Legacy::eFBRequestCompleted) {
        // The old friends go only once a first page has arrived: a fetch that fails at the start
        // keeps the earlier list.
        m_friends.clear();
        ReadPage(_page);
        return;
    }
    LogFriends("the friend list could not be fetched (code " + std::to_string(_error) + ")");
    if (!m_onError)
        return;
    // The callback moves to a local and the members are emptied before the call, since it may
    // start a new fetch; clearing them afterwards would wipe that fetch's callbacks.
    const ErrorCallback onError = std::move(m_onError);
    m_zumelIdsReady = false;
    m_onSuccess = nullptr;
    m_onError = nullptr;
    onError();
}

void FriendListManager::ReadPage(const Json::Value& _page)
{
    const Json::Value& data = _page.isObject() ? _page["data"] : Json::Value::nullSingleton();
    if (data.isArray()) {
        for (const Json::Value& element : data) {
            Friend entry;
            entry.Deserialise(element);
            if (entry.id.empty()) {
                LogFriends("a friend without an id is left out");
                continue;
            }
            entry.picture.url = PictureUrl(entry.id);
            // A repeated id changes nothing, as emplace keeps the entry already there. The key is
            // copied before the entry is moved, because a pair builds its first member first.
            m_friends.emplace(entry.id, std::move(entry));
        }
    }
    const Json::Value& paging = _page.isObject() ? _page["paging"] : Json::Value::nullSingleton();
    const Json::Value& next = paging.isObject() ? paging["next"] : Json::Value::nullSingleton();
    if (!next.isString()) {
        Complete();
        return;
    }
    auto* http = ServiceManager::GetInstance()->GetService<HttpRequestService>();
    if (http == nullptr) {
        EndWithFriendsSoFar("no HTTP service for the next page");
        return;
    }
    HttpRequestService::Request request;
    request.url = next.asString();
    http->Send(request, {this, &FriendListManager::OnNextPage});
}

void FriendListManager::OnNextPage(HttpRequestService::RequestHandle /*_request*/,
                                   const HttpRequestService::Response& _response)
{
    if (_response.state != 1 || _response.body == nullptr) {
        EndWithFriendsSoFar("a later page of the friend list failed");
        return;
    }
    Json::Value page;
    std::string problem;
    // A body of plain null is valid JSON but counts as a failure here; ReadPage would take it for
    // the last page and report success even with no friends read.
    if (!Engine::FileUtils::ParseJson(_response.body->data(), _response.body->size(), true, page, problem)
        || page.isNull()) {
        EndWithFriendsSoFar(("a later page of the friend list is not JSON: " + problem).c_str());
        return;
    }
    ReadPage(page);
}

void FriendListManager::EndWithFriendsSoFar(const char* _why)
{
    LogFriends(_why);
    // With 25 friends from page one and a broken page two, the caller gets those 25 as a success;
    // with none, the error callback runs instead.
    if (!m_friends.empty()) {
        Complete();
        return;
    }
    const ErrorCallback onError = std::move(m_onError);
    m_onSuccess = nullptr;
    m_onError = nullptr;
    if (onError)
        onError();
}

void FriendListManager::Complete()
{
    const SuccessCallback onSuccess = std::move(m_onSuccess);
    m_onSuccess = nullptr;
    m_onError = nullptr;
    LogFriends(std::to_string(m_friends.size()) + " friends read");
    // The friends handed over have no backend player yet. The reference is to the live list, so a
    // caller that needs them later must copy them.
    if (onSuccess)
        onSuccess(m_friends);
    TryGetZumelIds();
}

void FriendListManager::TryGetZumelIds()
{
    std::vector<std::string> ids;
    ids.reserve(m_friends.size());
    for (const auto& [id, entry] : m_friends)
        ids.push_back(id);
    const std::shared_ptr<SessionService>& session = ConnectionManager::GetInstance().GetSession();
    if (!session)
        return;
    const std::weak_ptr<FriendListManager*> self = m_self;
    session->FindPlayers(
        SessionService::FacebookId, ids,
        [self](const std::map<std::string, OtherPlayer>& _players) {
            const std::shared_ptr<FriendListManager*> alive = self.lock();
            if (!alive)
                return;
            FriendListManager& manager = **alive;
            for (const auto& [id, player] : _players) {
                // The list may have been emptied or fetched anew since the question was sent, so
                // each player is looked up by id and one for a friend no longer listed is dropped.
                if (auto found = manager.m_friends.find(id); found != manager.m_friends.end())
                    found->second.player = player;
            }
            // Set even when the answer matched nobody: it tells that an answer came, not that each
            // friend has a player.
            manager.m_zumelIdsReady = true;
        },
        [](SessionService::ErrorCode _code) {
            LogFriends("the backend could not match the friends (code " + std::to_string(_code) + ")");
        });
}

const Friend* FriendListManager::GetFriend(const std::string& _socialId) const
{
    // The pointer leads into the map and dies with its entry, at sign-out or when the first page
    // of a new fetch arrives; adding other friends does not move it.
    const auto found = m_friends.find(_socialId);
    return found != m_friends.end() ? &found->second : nullptr;
}

const Friend* FriendListManager::GetFriendByZumelId(const std::string& _accountId) const
{
    // Friends not matched yet have an empty account id: an empty id names none of them.
    if (_accountId.empty())
        return nullptr;
    for (const auto& [id, entry] : m_friends) {
        if (entry.player.GetOtherPlayerAccountId() == _accountId)
            return &entry;
    }
    return nullptr;
}

void FriendListManager::OnConnectionStateChanged(int32_t _state)
{
    if (_state != ConnectionManager::eConnection_Disconnected)
        return;
    m_friends.clear();
    if (Engine::Platform::File::Exists(kCacheFile))
        Engine::Platform::File::Delete(kCacheFile);
}

} // namespace Kelvane::Fizzgrove
