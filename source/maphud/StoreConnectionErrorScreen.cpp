#include "source/maphud/StoreConnectionErrorScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(StoreConnectionErrorScreen);

StoreConnectionErrorScreen::StoreConnectionErrorScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

void StoreConnectionErrorScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* content = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("content")) : nullptr;
    m_okButton = content != nullptr ? dynamic_cast<Button*>(content->FindWidget("Button_Okay")) : nullptr;
    if (m_okButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"Button_Okay\" in the dialog \"content\"").c_str());
        return;
    }
    m_okButton->m_clickSignal.Connect({this, &StoreConnectionErrorScreen::OnBack});
}

void StoreConnectionErrorScreen::OnLayoutUnloaded()
{
    if (m_okButton != nullptr)
        m_okButton->m_clickSignal.Disconnect({this, &StoreConnectionErrorScreen::OnBack});
    m_okButton = nullptr;
}

void StoreConnectionErrorScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
