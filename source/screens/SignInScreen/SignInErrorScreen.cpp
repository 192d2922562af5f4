#include "source/screens/SignInScreen/SignInErrorScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/state/ConnectionManager.h"
#include "source/state/SignInFlow.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SignInErrorScreen);

namespace {

// Whether there is a network and a backend to sign in to at all.
bool CanReachBackend()
{
    if (!ConnectionManager::GetInstance().IsBackendConfigured())
        return false;
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected();
}

void SetLabel(Dialog& _dialog, const char* _name, const char* _text)
{
    if (auto* label = dynamic_cast<TextLabel*>(_dialog.FindWidget(_name)))
        label->SetText(_text, false);
}

} // namespace

SignInErrorScreen::SignInErrorScreen(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, ScreenId::kSignIn, 0)
{
}

void SignInErrorScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* scroll = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("Scroll")) : nullptr;
    m_OkButton = scroll != nullptr ? dynamic_cast<Button*>(scroll->FindWidget("ok_button")) : nullptr;
    // Offline a sign-in never started: the player is told why instead of being asked to retry.
    if (scroll != nullptr && !CanReachBackend()) {
        SetLabel(*scroll, "text_title", "No connection");
        SetLabel(*scroll, "text_body", "Connect to the internet\nto sign in.");
    }
    if (m_OkButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"ok_button\" in the dialog \"Scroll\"").c_str());
        return;
    }
    m_OkButton->m_clickSignal.Connect({this, &SignInErrorScreen::OnOk});
}

void SignInErrorScreen::OnLayoutUnloaded()
{
    if (m_OkButton != nullptr)
        m_OkButton->m_clickSignal.Disconnect({this, &SignInErrorScreen::OnOk});
    m_OkButton = nullptr;
    m_Kind = eKind_None;
}

bool SignInErrorScreen::HandleBack()
{
    OnOk(Engine::String::Empty);
    return true;
}

void SignInErrorScreen::OnOk(const Engine::String& /*_button*/)
{
    // Whoever shows the popup says where its OK leads.
    KELVANE_ASSERT(m_Kind != eKind_None, "source/screens/SignInScreen/SignInErrorScreen");
    Hud& hud = Hud::GetInstance();
    if (m_Kind == eKind_TitleScreen) {
        hud.PopScreen();
        return;
    }
    // Asked from a popup (a lost level's summary with its Try again): the game goes on there.
    if (!hud.GetSetAsideNames().empty()) {
        SignInFlow::SetInGame(true);
        hud.Enable();
        hud.PopScreen();
        return;
    }
    hud.StartGameSession();
}

} // namespace Kelvane::Fizzgrove
