/*
 * Installs pending downloads as soon as the screen gains focus with its layout loaded, has the Hud
 * recheck the content, then closes itself.
 */
#include "source/screens/ContentScreens/InstallingDlcScreen.h"

#include "crosslane/ServiceManager.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/model/GameDownloader.h"
#include "source/maphud/Hud.h"
#include "source/screens/ContentScreens/SpinnerMark.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InstallingDlcScreen);

InstallingDlcScreen::InstallingDlcScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

// The downloader is fetched on each load and dropped on unload, so it is held only while the
// layout exists.
void InstallingDlcScreen::OnLayoutLoaded()
{
    m_Downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_Spinner = StartSpinnerAtMark(main, "SpinnerIcon", kLayoutName);
}

void InstallingDlcScreen::OnLayoutUnloaded()
{
    m_Spinner = nullptr;
    m_Downloader = nullptr;
}

void InstallingDlcScreen::GainFocus()
{
    GUIScreen::GainFocus();
    // Without a layout nothing is installed and the screen stays; the work waits for a later
    // focus.
    if (GetLayout() == nullptr)
        return;
    if (m_Downloader != nullptr && m_Downloader->HasPendingInstalls())
        m_Downloader->InstallPending(0);
    // Comes after the install call, so the recheck doesn't run ahead of it, and happens even when
    // nothing was pending.
    Hud::GetInstance().RecheckContentNow();
    OnBack("");
}

void InstallingDlcScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove
