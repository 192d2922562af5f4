/*
 * Joins the session, request, user and dialog services behind the network interface and reports
 * their results to the listener as 0 or 4. Calls are handed down to the service concerned; answers
 * come back through three connected signals and, for a published action, through a completion. The
 * friend lists here are copies of the user service's list: every session state change empties them
 * and every friends result rebuilds them.
 */
#include "crosslane/Social/FacebookNetwork.h"

#include "crosslane/ServiceManager.h"
#include "crosslane/Social/FBDialogServiceIOS.h"
#include "crosslane/Social/FBRequestService.h"
#include "crosslane/Social/FBSessionServiceIOS.h"
#include "crosslane/Social/FBUserService.h"

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr std::int32_t kSuccess = 0;
constexpr std::int32_t kFailure = 4;
// Not a method the HTTP service names: it goes out as its default, GET.
constexpr std::int32_t kDeleteMethod = 4;

// The delegate's argument types and the passed values are deduced separately, so a value only has
// to convert to the argument's type. An entry the social service left empty is skipped.
template <typename... Args, typename... Values>
void Raise(const Delegate<void, Args...>& _entry, Values... _values)
{
    if (!_entry.IsEmpty())
        _entry(_values...);
}

} // namespace

FacebookNetwork::FacebookNetwork(const std::string& _appId, HttpRequestService* _http)
    : m_SessionService(new FBSessionServiceIOS(_appId, std::string()))
{
    // The order follows the dependencies: the request service takes the session, and the user
    // service takes both.
    m_RequestService = new FBRequestService(m_SessionService, _http);
    m_UserService = std::make_unique<FBUserService>(m_SessionService, m_RequestService);
    m_DialogService = std::make_unique<FBDialogServiceIOS>();
    m_SessionService->onStateChanged.Connect({this, &FacebookNetwork::OnSessionStateChanged});
    m_UserService->onFriendsResult.Connect({this, &FacebookNetwork::OnFriendsResult});
    m_UserService->onUserResult.Connect({this, &FacebookNetwork::OnUserResult});
    // From here on the registry deletes these two, so this class must not.
    ServiceManager::GetInstance()->AddService(m_RequestService);
    ServiceManager::GetInstance()->AddService(m_SessionService);
}

FacebookNetwork::~FacebookNetwork()
{
    // The session must outlive this object: it is used here and again when m_UserService is
    // destroyed after this body. The user service is still alive for the two disconnections below.
    m_SessionService->onStateChanged.Disconnect({this, &FacebookNetwork::OnSessionStateChanged});
    m_UserService->onFriendsResult.Disconnect({this, &FacebookNetwork::OnFriendsResult});
    m_UserService->onUserResult.Disconnect({this, &FacebookNetwork::OnUserResult});
    ClearFriends();
}

bool FacebookNetwork::Initialise(const std::string& _appId, const std::string& _text)
{
    // The session service ignores both values and returns true; the application id in use is the
    // one given to the constructor.
    return m_SessionService->Initialise(_appId, _text);
}

void FacebookNetwork::DeleteRequest(const std::string& _requestObjectId)
{
    // The empty completion means nobody hears the answer, and false says that the id carries no
    // query.
    m_RequestService->Request(_requestObjectId, GraphRequestCompletion(), false, kDeleteMethod);
}

void FacebookNetwork::Login(const std::vector<std::string>& _readPermissions)
{
    m_SessionService->Open(_readPermissions);
}

void FacebookNetwork::Logout()
{
    m_SessionService->Close();
}

void FacebookNetwork::LoadCurrentUser()
{
    m_UserService->startLoadLocalUser();
}

void FacebookNetwork::LoadFriends()
{
    m_UserService->startLoadLocalUserFriends();
}

void FacebookNetwork::ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion)
{
    m_DialogService->ShowAppInvite(_content, _completion);
}

void FacebookNetwork::ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion)
{
    m_DialogService->ShowGameRequest(_content, _completion);
}

std::int32_t FacebookNetwork::SendGraphRequest(const std::string& _path, const GraphRequestCompletion& _completion,
                                               bool _hasQuery, std::int32_t _method)
{
    return m_RequestService->Request(_path, _completion, _hasQuery, _method);
}

std::int32_t FacebookNetwork::PublishAction(const std::string& _namespace, const std::string& _action,
                                            const std::string& _objectType, const std::string& _objectValue)
{
    // The answer arrives in OnPublishResult, which passes it on to the listener.
    return m_RequestService->PublishAction(_namespace, _action, _objectType, _objectValue,
                                           {this, &FacebookNetwork::OnPublishResult});
}

std::string FacebookNetwork::GetAccessToken() const
{
    return m_SessionService->GetAccessToken();
}

std::string FacebookNetwork::GetPictureUrl() const
{
    // The address is only put together from the user's id; nothing is requested from the network.
    const std::shared_ptr<FBUser>& user = m_UserService->GetCurrentUser();
    return user ? user->GetPictureUrl() : std::string();
}

std::string FacebookNetwork::GetPictureUrl(std::int32_t _width, std::int32_t _height) const
{
    const std::shared_ptr<FBUser>& user = m_UserService->GetCurrentUser();
    return user ? user->GetPictureUrl(_width, _height) : std::string();
}

std::shared_ptr<SocialUser> FacebookNetwork::FindFriend(const std::string& _userId) const
{
    // The returned pointer shares ownership, so the caller's user stays valid when a session
    // change clears the lists.
    return m_UserService->FindFriend(_userId);
}

std::shared_ptr<SocialUser> FacebookNetwork::GetCurrentUser() const
{
    return m_UserService->GetCurrentUser();
}

bool FacebookNetwork::HasAccessToken() const
{
    return m_SessionService->HasAccessToken();
}

void FacebookNetwork::ClearFriends()
{
    // This drops only the references held here; the user service keeps its own list.
    m_AllFriends.clear();
    m_AppFriends.clear();
    m_OtherFriends.clear();
}

void FacebookNetwork::OnSessionStateChanged(std::int32_t _state)
{
    // Runs for every state, eOpening included, and before the listener is called, so a listener
    // that reads the lists finds them empty.
    ClearFriends();
    // A login passes eOpening without a report, then gives loginResult 0 for eOpen or 4 for
    // eFailed. A cancelled login also arrives as eFailed and so reports 4.
    if (_state == FBSessionService::eClosed)
        Raise(m_Listener.loggedOut, kSuccess);
    else if (_state == FBSessionService::eFailed)
        Raise(m_Listener.loginResult, kFailure);
    else if (_state == FBSessionService::eOpen)
        Raise(m_Listener.loginResult, kSuccess);
}

void FacebookNetwork::OnUserResult(const FBRequestErrorRecord* _error)
{
    // Only whether the pointer is null matters. On a failed load the user service has closed the
    // session first, so the listener gets loggedOut with 0 and then this call with 4.
    Raise(m_Listener.currentUserLoaded, _error != nullptr ? kFailure : kSuccess, 0);
}

void FacebookNetwork::OnFriendsResult(const FBRequestErrorRecord* _error)
{
    // The lists are rebuilt after a failure too. If three friends were loaded and a reload fails,
    // the user service still holds the three, so the lists keep them while the listener gets 4.
    ClearFriends();
    if (const std::vector<std::shared_ptr<FBUser>>* friends = m_UserService->GetFriends()) {
        for (const std::shared_ptr<FBUser>& user : *friends) {
            // Each friend enters the full list and exactly one of the other two, so the sizes of
            // those two add up to the size of the full one.
            m_AllFriends.push_back(user);
            (user->IsAppUser() ? m_AppFriends : m_OtherFriends).push_back(user);
        }
    }
    Raise(m_Listener.friendsLoaded, _error != nullptr ? kFailure : kSuccess, 0);
}

void FacebookNetwork::OnPublishResult(std::int32_t, std::int32_t _code, const Json::Value&)
{
    // Every code other than 0 becomes 4, and the reply's body is not examined.
    Raise(m_Listener.publishResult, _code != 0 ? kFailure : kSuccess);
}

} // namespace Kelvane::Crosslane_Legacy
