#include "source/state/SignInFlow.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/Window.h"
#include "source/state/ConnectionManager.h"
#include "source/state/LocalDataStore.h"

namespace Kelvane::Fizzgrove {

namespace {

bool SignInOnline()
{
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected();
}

// Touches are held back while a sign-in runs: the screens show its progress.
void SetWindowInput(bool _enabled)
{
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(_enabled);
}

} // namespace

SignInFlow::SignInFlow()
{
    m_timer.GetExpiryChannel().AddListener(this, &SignInFlow::OnTimerExpired);
}

SignInFlow::~SignInFlow()
{
    ConnectionManager::GetInstance().onConnectionCompleted.Disconnect({this, &SignInFlow::OnConnectionCompleted});
}

void (*SignInFlow::s_inGameChanged)(bool) = nullptr;

void SignInFlow::SetInGame(bool _inGame)
{
    if (s_inGameChanged != nullptr)
        s_inGameChanged(_inGame);
}

SignInFlow* SignInFlow::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<SignInFlow>() : nullptr;
}

void SignInFlow::SetState(int32_t _state)
{
    m_state = _state;
    onStateChanged.Emit(_state);
}

void SignInFlow::ListenToConnectionManager()
{
    // Connecting twice is refused by the signal itself.
    ConnectionManager::GetInstance().onConnectionCompleted.Connect({this, &SignInFlow::OnConnectionCompleted});
}

void SignInFlow::AutoSignIn()
{
    ListenToConnectionManager();
    if (ConnectionManager::GetInstance().HasSocialToken())
        ConnectionManager::GetInstance().Connect();
}

void SignInFlow::SignIn()
{
    ListenToConnectionManager();
    TrySignIn();
}

void SignInFlow::TrySignIn()
{
    if (SignInOnline() && ConnectionManager::GetInstance().Connect()) {
        SetWindowInput(false);
        return;
    }
    SetState(eSignIn_NoConnection);
}

void SignInFlow::Logout(bool _force)
{
    const bool online = SignInOnline();
    if (!online && !_force) {
        SetState(eSignIn_NoConnection);
        return;
    }
    ConnectionManager& connection = ConnectionManager::GetInstance();
    if (!connection.IsConnected() && !_force)
        return;
    LocalDataStore::GetInstance().SetWasSignedInToSocial(false);
    connection.Disconnect(_force);
    SetState(eSignIn_SignedOut);
}

void SignInFlow::Update()
{
    m_timer.Update(Engine::GetFrameDelta());
}

void SignInFlow::OnTimerExpired()
{
    SetWindowInput(true);
    SetState(eSignIn_TimedOut);
}

void SignInFlow::OnConnectionCompleted(int32_t _connectionState, int32_t /*_friendsFetched*/)
{
    // Signed in (3) switches to the online profile; no social network reaches it yet.
    if (_connectionState != ConnectionManager::eConnection_Disconnected)
        return;
    SetWindowInput(true);
    LocalDataStore& store = LocalDataStore::GetInstance();
    store.SetWasSignedInToSocial(false);
    store.Save();
    SetState(eSignIn_SignedOut);
}

} // namespace Kelvane::Fizzgrove
