/*
 * Forwards the game's social calls to one network object and carries that network's reports back
 * out through signals. The constructor decides once whether a network exists, and later calls
 * check the pointer, so a service without one stays usable. Reports come in through the listener
 * bound in the constructor, pass a private On method and leave by Emit. The login state is written
 * by Login and Logout and by some of the reports, in each case before the next call goes out, so a
 * report that arrives inside a call is not overwritten.
 */
#include "crosslane/Social/SocialService.h"

#include "crosslane/Social/FacebookNetwork.h"
#include "crosslane/Social/SocialUtil.h"
#include "engine/Core/Log.h"

#include <cctype>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr std::int32_t kFacebook = 0;

// The application id of the parameters; empty when there is none.
std::string AppIdOf(std::int32_t _networkType, const std::map<std::string, std::string>& _parameters)
{
    const auto found = _parameters.find("appId");
    return _networkType == kFacebook && found != _parameters.end() ? found->second : std::string();
}

// Works on its own copy, byte by byte. The cast to unsigned char is needed because std::tolower is
// undefined for the negative values that a plain char can give for bytes above 127.
std::string Lower(std::string _text)
{
    for (char& c : _text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return _text;
}

} // namespace

SocialService::SocialService(std::int32_t _networkType, const std::map<std::string, std::string>& _parameters,
                             HttpRequestService* _http, RemoteSettingsService*)
    : m_NetworkType(_networkType)
{
    const std::string appId = AppIdOf(_networkType, _parameters);
    if (appId.empty()) {
        Engine::LogInfo("SocialService: no social network application id; social features are off");
        return;
    }
    m_SocialNetwork = std::make_unique<FacebookNetwork>(appId, _http);
    // The handlers keep this object's address, so the service must stay where it is while the
    // network lives. The network is declared after the signals and is therefore destroyed before
    // them.
    SocialNetworkListener& listener = m_SocialNetwork->m_Listener;
    listener.openedWithUrl = {this, &SocialService::OnOpenedWithUrl};
    listener.loginResult = {this, &SocialService::OnLoginResult};
    listener.loggedOut = {this, &SocialService::OnLoggedOut};
    listener.notification4 = {this, &SocialService::OnNotification4};
    listener.currentUserLoaded = {this, &SocialService::OnCurrentUserLoaded};
    listener.friendsLoaded = {this, &SocialService::OnFriendsLoaded};
    listener.notification7 = {this, &SocialService::OnNotification7};
    listener.notification8 = {this, &SocialService::OnNotification8};
    listener.publishResult = {this, &SocialService::OnPublishResult};
    listener.notification10 = {this, &SocialService::OnNotification10};
}

SocialService::~SocialService() = default;

void SocialService::update(float)
{
    if (m_SocialNetwork)
        m_SocialNetwork->update();
}

void SocialService::ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion)
{
    if (m_SocialNetwork)
        m_SocialNetwork->ShowAppInvite(_content, _completion);
}

void SocialService::ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion)
{
    if (m_SocialNetwork)
        m_SocialNetwork->ShowGameRequest(_content, _completion);
}

std::int32_t SocialService::SendGraphRequest(const std::string& _path, const GraphRequestCompletion& _completion,
                                             bool _hasQuery, std::int32_t _method)
{
    return m_SocialNetwork ? m_SocialNetwork->SendGraphRequest(_path, _completion, _hasQuery, _method) : -1;
}

bool SocialService::Initialise(std::int32_t _networkType, const std::map<std::string, std::string>& _parameters)
{
    const std::string appId = AppIdOf(_networkType, _parameters);
    // Builds nothing: with no network from the constructor the answer is false even for good
    // parameters. The checks run left to right, so the network is asked only with a non-empty id.
    return m_SocialNetwork && !appId.empty() && m_SocialNetwork->Initialise(appId, std::string());
}

void SocialService::Login(const std::vector<std::string>& _readPermissions)
{
    // Set even without a network; then no answer comes and the state stays here.
    m_State = eLoggingIn;
    if (m_SocialNetwork)
        m_SocialNetwork->Login(_readPermissions);
}

void SocialService::Logout()
{
    // Must come before the call: the network can report the logout while still inside its Logout,
    // and setting the state afterwards would replace eLoggedOut with eLoggingOut.
    m_State = eLoggingOut;
    if (m_SocialNetwork)
        m_SocialNetwork->Logout();
}

void SocialService::DeleteRequest(const std::string& _requestObjectId)
{
    if (m_SocialNetwork)
        m_SocialNetwork->DeleteRequest(_requestObjectId);
}

void SocialService::LoadCurrentUser()
{
    if (m_SocialNetwork)
        m_SocialNetwork->LoadCurrentUser();
}

void SocialService::LoadFriends()
{
    if (m_SocialNetwork)
        m_SocialNetwork->LoadFriends();
}

bool SocialService::HasAccessToken() const
{
    return m_SocialNetwork && m_SocialNetwork->HasAccessToken();
}

std::string SocialService::GetAccessToken() const
{
    return m_SocialNetwork ? m_SocialNetwork->GetAccessToken() : std::string();
}

std::shared_ptr<SocialUser> SocialService::GetCurrentUser() const
{
    return m_SocialNetwork ? m_SocialNetwork->GetCurrentUser() : nullptr;
}

void SocialService::OnOpenedWithUrl(const std::string& _url)
{
    Engine::LogInfo(("OpenedWithUrlCallback: " + SocialUtil::HideAccessTokens(_url)).c_str());
    const std::size_t question = _url.find('?');
    // Cut at the first question mark, so a later one stays in the query. Without any, the query is
    // empty, the loop does not run and the signal still goes out with no pairs.
    const std::string query = question == std::string::npos ? std::string() : _url.substr(question + 1);
    Engine::LogInfo(("args: " + SocialUtil::HideAccessTokens(query)).c_str());
    std::map<std::string, std::string> pairs;
    for (const std::string& piece : SocialUtil::Split(query, '&')) {
        Engine::LogInfo(("arg: " + SocialUtil::HideAccessTokens(piece)).c_str());
        const std::vector<std::string> parts = SocialUtil::Split(piece, '=');
        // Only pieces with exactly one key and one value pass: a=1 gives two parts, a=1=2 three,
        // and b, b= or a lone = just one, since Split adds no empty last piece.
        if (parts.size() != 2)
            continue;
        const std::string key = Lower(SocialUtil::Trim(parts[0]));
        const std::string value = Lower(SocialUtil::Trim(parts[1]));
        Engine::LogInfo(("kvp: " + key + " = " + (key == "access_token" ? "****" : value)).c_str());
        // emplace leaves an existing key alone, so a=1&a=2 keeps 1.
        pairs.emplace(key, value);
    }
    m_OpenedWithUrl.Emit(_url, pairs);
}

void SocialService::OnLoginResult(std::int32_t _code)
{
    m_State = _code != 0 ? eLoginFailed : eLoggedIn;
    m_LoginResult.Emit(_code);
}

void SocialService::OnLoggedOut(std::int32_t _code)
{
    m_State = eLoggedOut;
    m_LoggedOut.Emit(_code);
}

void SocialService::OnNotification4(std::int32_t _value)
{
    // Replaces whatever login state was there, so afterwards GetState no longer tells whether the
    // user is signed in.
    m_State = eNotified;
    m_Notification4.Emit(_value);
}

void SocialService::OnCurrentUserLoaded(std::int32_t _code, std::int32_t _extra)
{
    m_CurrentUserLoaded.Emit(_code, _extra);
}

void SocialService::OnFriendsLoaded(std::int32_t _code, std::int32_t _extra)
{
    m_FriendsLoaded.Emit(_code, _extra);
}

void SocialService::OnNotification7(std::int32_t _value)
{
    m_Notification7.Emit(_value);
}

void SocialService::OnNotification8(std::int32_t _first, std::int32_t _second)
{
    m_Notification8.Emit(_first, _second);
}

void SocialService::OnPublishResult(std::int32_t _code)
{
    m_PublishResult.Emit(_code);
}

void SocialService::OnNotification10(std::int32_t _first, std::int32_t _second)
{
    m_Notification10.Emit(_first, _second);
}

} // namespace Kelvane::Crosslane_Legacy
