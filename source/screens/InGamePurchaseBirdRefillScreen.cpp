/*
 * Finds the back button in the loaded layout and lets it take the popup off the HUD's screen
 * stack.
 */
#include "source/screens/InGamePurchaseBirdRefillScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

InGamePurchaseBirdRefillScreen::InGamePurchaseBirdRefillScreen(int32_t /*_variant*/) : GUIScreen(kLayoutName, 0, 0) {}

void InGamePurchaseBirdRefillScreen::OnLayoutLoaded()
{
    // Every step accepts null, so a missing layout, a missing widget or one of another type all
    // end in the log line below.
    auto* background = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("background")) : nullptr;
    auto* back = background != nullptr ? dynamic_cast<Button*>(background->FindWidget("button_back")) : nullptr;
    if (back == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"background\" dialog with a \"button_back\"").c_str());
        return;
    }
    back->m_clickSignal.Connect({this, &InGamePurchaseBirdRefillScreen::OnBack});
}

void InGamePurchaseBirdRefillScreen::OnBack(const Engine::String&)
{
    // PopScreen names no screen, so the check keeps a late click from closing whatever lies on
    // top.
    if (Hud::GetInstance().GetTopScreen() == this)
        Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove
