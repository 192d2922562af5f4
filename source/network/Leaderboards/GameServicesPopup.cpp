/*
 * Wires the three buttons of a popup to the signed-in platform service and closes the popup when
 * that service reports a state change. Loading the layout finds the buttons and connects the
 * signals; unloading it and destroying the popup both go through Disconnect, which drops the
 * connection to the component. The two view handlers look the service up afresh at each click and
 * do not use the remembered component.
 */
#include "source/network/Leaderboards/GameServicesPopup.h"

#include "engine/Core/Log.h"
#include "engine/GameCenter/GameServicesComponent.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(GameServicesPopup);

namespace {

// The platform's component when its player is signed in; else null.
Engine::GameServicesComponent* SignedInService()
{
    GameServicesManager& manager = GameServicesManager::GetInstance();
    return manager.IsSignedIn() ? manager.GetComponent() : nullptr;
}

} // namespace

GameServicesPopup::GameServicesPopup()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

GameServicesPopup::~GameServicesPopup()
{
    // Covers a popup destroyed without an unload; after an unload m_listened is null and the call
    // does nothing.
    Disconnect();
}

void GameServicesPopup::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    // A missing layout or dialog leaves main null; each of the three lookups below then logs its
    // button and returns null instead of stopping the load.
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main", true)) : nullptr;
    auto find = [&](const char* _name) {
        auto* button = main != nullptr ? dynamic_cast<Button*>(main->FindWidget(_name)) : nullptr;
        if (button == nullptr)
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + _name + "\" in the dialog \"main\"").c_str());
        return button;
    };
    m_closeButton = find("close_button");
    m_achievementsButton = find("achievements_button");
    m_leaderboardsButton = find("leaderboards_button");
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Connect({this, &GameServicesPopup::OnBack});
    if (m_achievementsButton != nullptr)
        m_achievementsButton->m_clickSignal.Connect({this, &GameServicesPopup::OnAchievements});
    if (m_leaderboardsButton != nullptr)
        m_leaderboardsButton->m_clickSignal.Connect({this, &GameServicesPopup::OnLeaderboards});
    // Connected whether or not the player is signed in, and remembered so that Disconnect can tell
    // whether the manager still holds this same component.
    m_listened = GameServicesManager::GetInstance().GetComponent();
    if (m_listened != nullptr)
        m_listened->GetStateSignal().Connect({this, &GameServicesPopup::OnServiceState});
}

void GameServicesPopup::OnLayoutUnloaded()
{
    Disconnect();
    m_closeButton = nullptr;
    m_achievementsButton = nullptr;
    m_leaderboardsButton = nullptr;
}

void GameServicesPopup::Disconnect()
{
    // The component may have been detached and replaced since: only a current one is touched.
    if (m_listened != nullptr && m_listened == GameServicesManager::GetInstance().GetComponent())
        m_listened->GetStateSignal().Disconnect({this, &GameServicesPopup::OnServiceState});
    m_listened = nullptr;
}

void GameServicesPopup::OnAchievements(const Engine::String& /*_button*/)
{
    // Without a signed-in player the click does nothing and the popup stays open.
    if (Engine::GameServicesComponent* service = SignedInService())
        service->ShowAchievements();
}

void GameServicesPopup::OnLeaderboards(const Engine::String& /*_button*/)
{
    if (Engine::GameServicesComponent* service = SignedInService())
        service->ShowLeaderboards();
}

void GameServicesPopup::OnServiceState()
{
    // The argument is only a label: OnBack ignores it and pops the screen.
    OnBack("game_services");
}

void GameServicesPopup::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

bool GameServicesPopup::HandleBack()
{
    OnBack("back");
    return true;
}

} // namespace Kelvane::Fizzgrove
