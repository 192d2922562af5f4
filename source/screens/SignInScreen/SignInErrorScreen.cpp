#include "source/screens/SignInScreen/SignInErrorScreen.h"

#include "engine/Core/Assert.h"
#include "source/gui/ScreenIds.h"
#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/state/SignInFlow.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SignInErrorScreen);

SignInErrorScreen::SignInErrorScreen(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, ScreenId::kSignIn, 0)
{
}

void SignInErrorScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* scroll = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("Scroll")) : nullptr;
    m_OkButton = scroll != nullptr ? dynamic_cast<Button*>(scroll->FindWidget("ok_button")) : nullptr;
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
