#include "source/screens/InfiniteLevel/InfiniteLevelInfoScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "source/gui/Button.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InfiniteLevelInfoScreen);

void InfiniteLevelInfoScreen::OnLayoutLoaded()
{
    if (auto* close = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_close"))) {
        close->m_clickSignal.Disconnect({this, &InfiniteLevelInfoScreen::OnClose});
        close->m_clickSignal.Connect({this, &InfiniteLevelInfoScreen::OnClose});
    }
    Engine::Application* application = Engine::Application::s_current;
    auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
    const auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    m_panel = std::make_unique<InfiniteLevelLeaderboardScreen>();
    m_panel->Init(GetLayout(), endless != nullptr ? &endless->GetLeaderboard() : nullptr,
                  endless != nullptr && endless->IsRealWeeklyLeaderboardShown(), link != nullptr && link->IsConnected());
}

void InfiniteLevelInfoScreen::OnLayoutUnloaded()
{
    m_panel.reset();
}

void InfiniteLevelInfoScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_panel)
        m_panel->Update(float(_frameTime));
}

bool InfiniteLevelInfoScreen::HandleBack()
{
    Hud::GetInstance().PopScreen();
    return true;
}

} // namespace Kelvane::Fizzgrove
