/*
 * Shows a closable popup in place of an advert and reports its end. Loading connects the close
 * button to OnBack and unloading disconnects it; OnBack removes the popup and then fires the
 * ad-finished channel, so listeners hear of the end only after the pop.
 */
#include "source/screens/Map/InterstitialAdvertScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InterstitialAdvertScreen);

InterstitialAdvertScreen::InterstitialAdvertScreen() : GUIScreen(kLayoutName, ScreenId::kNotice, 0) {}

void InterstitialAdvertScreen::OnLayoutLoaded()
{
    auto* main = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("main")) : nullptr;
    m_closeButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_close")) : nullptr;
    if (m_closeButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"button_close\" in the dialog \"main\"").c_str());
        return;
    }
    m_closeButton->m_clickSignal.Connect({this, &InterstitialAdvertScreen::OnBack});
}

void InterstitialAdvertScreen::OnLayoutUnloaded()
{
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Disconnect({this, &InterstitialAdvertScreen::OnBack});
    m_closeButton = nullptr;
}

void InterstitialAdvertScreen::OnBack(const Engine::String& /*_source*/)
{
    // When nothing was popped the advert has not ended, so the channel stays silent. The channel
    // itself may also be absent, and the popup still closes.
    if (Hud::GetInstance().PopScreen() == nullptr)
        return;
    if (auto* channel = Engine::Adverts::AdManager::GetAdFinishedChannel())
        channel->Fire(nullptr);
}

} // namespace Kelvane::Fizzgrove
