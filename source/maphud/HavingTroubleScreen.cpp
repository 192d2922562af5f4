/*
 * Binds the popup's button while the layout is loaded and sends its press, like the back key,
 * through OnBack, which reports the closing and then takes the popup off the router.
 */
#include "source/maphud/HavingTroubleScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(HavingTroubleScreen);

namespace {
constexpr uint32_t kPulsePauseMs = 1000;
}

HavingTroubleScreen::HavingTroubleScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

void HavingTroubleScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_OkayButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("okay_button")) : nullptr;
    if (m_OkayButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"okay_button\" in the dialog \"main\"").c_str());
        return;
    }
    m_OkayButton->m_clickSignal.Connect({this, &HavingTroubleScreen::OnBack});
    Hud::AttachSquashPulse(m_OkayButton, kPulsePauseMs);
}

void HavingTroubleScreen::OnLayoutUnloaded()
{
    // Null when the layout had no such button, in which case nothing was connected.
    if (m_OkayButton != nullptr)
        m_OkayButton->m_clickSignal.Disconnect({this, &HavingTroubleScreen::OnBack});
    m_OkayButton = nullptr;
}

void HavingTroubleScreen::OnBack(const Engine::String& /*_source*/)
{
    // Listeners run while this popup is still the router's front entry. PopScreen acts on whatever
    // is in front, so it counts on no listener having shown another screen.
    m_Closed.Emit();
    Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove
