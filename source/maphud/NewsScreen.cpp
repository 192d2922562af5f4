#include "source/maphud/NewsScreen.h"

#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(NewsScreen);

namespace {

// A copy runs: the callback may clear the screen's own.
void Run(const NewsScreen::Callback& _callback)
{
    const NewsScreen::Callback callback = _callback;
    if (!callback.IsEmpty())
        callback();
}

} // namespace

NewsScreen::NewsScreen()
    : GUIScreen(kLayoutName, uint32_t(ScreenId::kEvent), 0)
{
}

void NewsScreen::ClearCallbacks()
{
    m_onShown = {};
    m_onClosed = {};
    m_onBack = {};
}

void NewsScreen::OnLayoutLoaded()
{
    // First, so that a shown callback that takes the closable mark away hides the button.
    Run(m_onShown);
    auto* popup = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("PopUp")) : nullptr;
    m_backButton = popup != nullptr ? dynamic_cast<Button*>(popup->FindWidget("back_button")) : nullptr;
    if (m_backButton == nullptr)
        return;
    if (m_closable)
        m_backButton->m_clickSignal.Connect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    else
        m_backButton->SetVisible(false);
}

void NewsScreen::OnLayoutUnloaded()
{
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    m_backButton = nullptr;
    ClearCallbacks();
    m_closable = true;
    m_source = "unknown";
}

void NewsScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    Run(m_onClosed);
}

void NewsScreen::OnBack(const Engine::String&)
{
    Run(m_onBack);
    if (m_closable)
        Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
