#include "source/game/hud/GameScreenSettings.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/game/hud/IGameScreenSettingsCB.h"
#include "source/game/hud/IQuitLevelPopup.h"
#include "source/gui/Button.h"
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

namespace {

// The level's own count-up of the dim: 0 to the dimmed alpha in about 333 ms.
constexpr float kPausePace = 0.3f;

IGameScreenSettingsCB* CurrentGameScreen()
{
    return dynamic_cast<IGameScreenSettingsCB*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
}

} // namespace

GameScreenSettings::GameScreenSettings(Scene* _scene, Engine::Node* _parent, const Engine::Vec2& _corner,
                                       const Engine::Vec2& _screenSize)
    : SettingsController(_parent, _corner, _screenSize, kPausePace)
{
    BuildButtons(_scene, "home_comp");
    if (Button* pause = GetPauseButton())
        pause->m_clickSignal.Connect({this, &GameScreenSettings::OnMenuClicked});
    if (Button* backdrop = GetBackdropButton())
        backdrop->m_clickSignal.Connect({this, &GameScreenSettings::OnMenuClicked});
    if (Button* home = GetFourthButton()) {
        home->m_clickSignal.Connect({this, &GameScreenSettings::OnHomeClicked});
        home->SetButtonSound(kHomeClickSound);
    }
}

void GameScreenSettings::Update(uint32_t _dtMs)
{
    SettingsController::Update(_dtMs);
    if (IsOpen() && GetBackdropButton() != nullptr)
        GetBackdropButton()->SetActive(IsDimmed() && m_backdropAlpha.current == m_backdropAlpha.target);
}

void GameScreenSettings::Open()
{
    if (Button* home = GetFourthButton()) {
        const IGameScreenSettingsCB* screen = CurrentGameScreen();
        const bool game = screen != nullptr && screen->HasSettingsGame();
        home->SetVisible(!game || screen->IsSettingsGamePlaying() || !screen->IsSettingsGameFirstShotFired());
    }
    SettingsController::Open();
}

void GameScreenSettings::OnMenuButton()
{
    if (!IsShown() || !IsIdle() || !Hud::GetInstance().CanShowScreen())
        return;
    if (IsOpen()) {
        Resume();
        return;
    }
    // The screen pauses the level, whose HUD opens this menu.
    if (IGameScreenSettingsCB* screen = CurrentGameScreen())
        screen->Pause(false);
    else
        Open();
}

void GameScreenSettings::Resume()
{
    if (IGameScreenSettingsCB* screen = CurrentGameScreen())
        screen->Resume();
    else
        Close();
    if (Engine::TextureDrawer* backdrop = GetBackdrop())
        backdrop->SetVisible(true);
    if (m_quitPopup != nullptr) {
        m_quitPopup->SetOnClosed({});
        m_quitPopup = nullptr;
    }
}

void GameScreenSettings::OnFourthButton()
{
    IGameScreenSettingsCB* screen = CurrentGameScreen();
    if (screen == nullptr || !screen->HasSettingsGame())
        return;
    const WinStreakManager* streak = WinStreakManager::Find();
    const bool streakAtStake = streak != nullptr && streak->GetState() != -1 && streak->GetState() != 0
        && !streak->GetEarnedRewardTiers().empty();
    if (!screen->IsSettingsGameFirstShotFired() && !streakAtStake) {
        // Nothing played yet: the level ends without a loss.
        screen->EndSettingsGame();
        Close();
        return;
    }
    // A refused popup (a transition runs) leaves the menu open, so the level can still resume.
    m_quitPopup = screen->ShowQuitLevelPopup();
    if (m_quitPopup == nullptr)
        return;
    m_quitPopup->SetOnClosed({this, &GameScreenSettings::OnQuitPopupClosed});
    HideButton();
    Close();
}

void GameScreenSettings::OnQuitPopupClosed()
{
    ShowButton();
    Resume();
    m_quitPopup = nullptr;
}

} // namespace Kelvane::Fizzgrove
