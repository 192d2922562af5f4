/*
 * Shows a spinner while the downloader works and installs what has been fetched. Installing
 * happens on gaining focus and, if the opener set the close-when-done flag, once more just before
 * the screen pops itself. Without that flag UpdateScreen does nothing and the screen waits for
 * OnBack.
 */
#include "source/screens/ContentScreens/DownloadContentScreen.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/model/GameDownloader.h"
#include "source/maphud/Hud.h"
#include "source/screens/ContentScreens/SpinnerMark.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(DownloadContentScreen);

DownloadContentScreen::DownloadContentScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
    m_Downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
}

void DownloadContentScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_CloseButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("close_button")) : nullptr;
    if (m_CloseButton != nullptr)
        m_CloseButton->m_clickSignal.Connect({this, &DownloadContentScreen::OnBack});
    else
        Engine::LogError((std::string(kLayoutName) + ": no button \"close_button\" in the dialog \"main\"").c_str());
    // Started even when the close button is missing, since the two don't depend on each other.
    m_Spinner = StartSpinnerAtMark(main, "connectionSpinner", kLayoutName);
}

void DownloadContentScreen::OnLayoutUnloaded()
{
    if (m_CloseButton != nullptr)
        m_CloseButton->m_clickSignal.Disconnect({this, &DownloadContentScreen::OnBack});
    m_CloseButton = nullptr;
    // The flag lasts for one showing; an opener has to set it again after the next load.
    m_CloseWhenDone = false;
    m_Spinner = nullptr;
}

void DownloadContentScreen::InstallPending()
{
    if (m_Downloader != nullptr && m_Downloader->HasPendingInstalls())
        m_Downloader->InstallPending(0);
}

void DownloadContentScreen::GainFocus()
{
    GUIScreen::GainFocus();
    InstallPending();
}

// A missing downloader counts as having no work, so the screen still closes instead of waiting
// forever.
void DownloadContentScreen::UpdateScreen(uint32_t /*_frameTime*/)
{
    if (!m_CloseWhenDone || (m_Downloader != nullptr && m_Downloader->HasWork()))
        return;
    InstallPending();
    // A null result means nothing was popped; the flag then stays set and the next update tries
    // again.
    if (Hud::GetInstance().PopScreen() != nullptr)
        m_CloseWhenDone = false;
}

void DownloadContentScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove
