#include "source/screens/ContentScreens/UpdatePopup.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/screens/SignInScreen/SignInScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(UpdatePopup);

UpdatePopup::UpdatePopup()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

void UpdatePopup::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_UpdateButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_update")) : nullptr;
    if (m_UpdateButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"button_update\" in the dialog \"main\"").c_str());
        return;
    }
    m_UpdateButton->m_clickSignal.Connect({this, &UpdatePopup::OnUpdatePressed});
}

void UpdatePopup::OnLayoutUnloaded()
{
    if (m_UpdateButton != nullptr)
        m_UpdateButton->m_clickSignal.Disconnect({this, &UpdatePopup::OnUpdatePressed});
    m_UpdateButton = nullptr;
}

void UpdatePopup::OnUpdatePressed(const Engine::String& /*_button*/)
{
    // Every popup closes; the title fades in and goes on to the map by itself.
    if (auto* title = Hud::GetInstance().ShowScreen<SignInScreen>(0, false, false, true, false))
        title->SetStartPlay();
}

} // namespace Kelvane::Fizzgrove
