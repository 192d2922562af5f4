/*
 * Turns the social SDK's login, token renewal and logout into session states. Open announces
 * eOpening first and leaves the outcome to an SDK callback, which ends in Complete, while Close
 * sets its state at once. The token is not kept here: each question about it goes to the SDK's
 * current token, so the state and the token are two separate sources. The launch and address
 * signals stay connected from the constructor to the destructor.
 */
#include "crosslane/Social/FBSessionServiceIOS.h"

#include "engine/Core/Log.h"
#include "engine/Signals/AppSignals.h"

namespace Kelvane::Crosslane_Legacy {

FBSessionServiceIOS::FBSessionServiceIOS(const std::string& _appId, const std::string& _text)
    : m_AppId(_appId), m_Text(_text), m_Alive(std::make_shared<FBSessionServiceIOS*>(this))
{
    Social::ApplicationDelegate::Shared().SetAppId(m_AppId);
    AppLaunchedSignal.Connect({this, &FBSessionServiceIOS::OnAppLaunched});
    OpenURLSignal.Connect({this, &FBSessionServiceIOS::OnOpenUrl});
    // Set without an emission, as nobody can have connected to this object's signal yet. Whoever
    // needs to know of a kept token has to ask GetState or HasAccessToken.
    if (Social::AccessToken::Current())
        m_State = eTokenCached;
}

FBSessionServiceIOS::~FBSessionServiceIOS()
{
    // The signals do not belong to this object, so an entry left behind could be called after its
    // destruction.
    AppLaunchedSignal.Disconnect({this, &FBSessionServiceIOS::OnAppLaunched});
    OpenURLSignal.Disconnect({this, &FBSessionServiceIOS::OnOpenUrl});
}

bool FBSessionServiceIOS::Initialise(const std::string&, const std::string&)
{
    // Both arguments are ignored: the constructor has already given the SDK its application id.
    return true;
}

bool FBSessionServiceIOS::HasAccessToken() const
{
    return Social::AccessToken::Current().has_value();
}

std::string FBSessionServiceIOS::GetAccessToken() const
{
    const std::optional<Social::AccessToken>& token = Social::AccessToken::Current();
    return token ? token->token : std::string();
}

bool FBSessionServiceIOS::HasPermission(const std::string& _permission) const
{
    const std::optional<Social::AccessToken>& token = Social::AccessToken::Current();
    return token && token->HasPermission(_permission);
}

void FBSessionServiceIOS::Open(const std::vector<std::string>& _readPermissions)
{
    OpenWithReadPermissions(_readPermissions);
}

void FBSessionServiceIOS::Close()
{
    m_LoginManager.LogOut();
    // Stored before the emission, so a listener that calls GetState sees eClosed.
    m_State = eClosed;
    onStateChanged.Emit(m_State);
}

void FBSessionServiceIOS::OpenWithReadPermissions(const std::vector<std::string>& _readPermissions)
{
    std::vector<std::string> missing;
    // With a token that grants only "email", a request for "email" and "user_friends" leaves
    // "user_friends" missing. Without a token HasPermission is false, so every requested
    // permission is missing.
    for (const std::string& permission : _readPermissions) {
        if (!HasPermission(permission))
            missing.push_back(permission);
    }
    m_State = eOpening;
    onStateChanged.Emit(m_State);
    // The callbacks hold only a weak pointer. The destructor releases m_Alive, lock then gives
    // null, and a late answer is dropped instead of reaching a deleted service.
    const std::weak_ptr<FBSessionServiceIOS*> alive = m_Alive;
    if (missing.empty()) {
        Social::AccessToken::RefreshCurrent([alive](bool _renewed) {
            if (const auto service = alive.lock())
                (*service)->Complete(_renewed ? eOpen : eFailed);
        });
        return;
    }
    m_LoginManager.LogInWithReadPermissions(missing, [alive](const Social::LoginResult& _result) {
        const auto service = alive.lock();
        if (!service)
            return;
        // Failure and cancellation both end in eFailed; only the log tells them apart.
        if (_result.outcome == Social::LoginResult::Failed) {
            Engine::LogError(("social login failed: " + _result.error).c_str());
            (*service)->Complete(eFailed);
        } else if (_result.outcome == Social::LoginResult::Cancelled) {
            Engine::LogInfo("Cancelled");
            (*service)->Complete(eFailed);
        } else {
            Engine::LogInfo("Logged in");
            (*service)->Complete(eOpen);
        }
    });
}

void FBSessionServiceIOS::Complete(std::int32_t _state)
{
    // Two Open calls in a row emit eOpening twice, but if both succeed, the second answer finds
    // eOpen already stored and stays silent.
    if (_state == m_State)
        return;
    m_State = _state;
    onStateChanged.Emit(m_State);
}

void FBSessionServiceIOS::OnAppLaunched(Host::HostApplication*, const Host::LaunchOptions&)
{
    Social::ApplicationDelegate::Shared().DidFinishLaunching();
}

void FBSessionServiceIOS::OnOpenUrl(Host::HostApplication*, const std::string& _url,
                                    const std::string& _sourceApplication, const std::string&)
{
    Social::ApplicationDelegate::Shared().OpenUrl(_url, _sourceApplication);
}

} // namespace Kelvane::Crosslane_Legacy
