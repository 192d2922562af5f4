#include "source/game/hud/GameScreenSettings.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/game/Game.h"
#include "source/gui/Button.h"
#include "source/maphud/Hud.h"
#include "source/game/GameScreen.h"

namespace Kelvane::Fizzgrove {

namespace {

// The level's own count-up of the dim: 0 to the dimmed alpha in about 333 ms.
constexpr float kPausePace = 0.3f;

GameScreen* CurrentGameScreen()
{
    return dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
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
        const GameScreen* screen = CurrentGameScreen();
        const Game* game = screen != nullptr ? screen->GetGame() : nullptr;
        home->SetVisible(game == nullptr || game->GetCurrentStateId() == Game::kStatePlaying ||
                         !game->IsFirstShotFired());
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
    if (GameScreen* screen = CurrentGameScreen())
        screen->Pause(false);
    else
        Open();
}

void GameScreenSettings::Resume()
{
    if (GameScreen* screen = CurrentGameScreen())
        screen->Resume();
    else
        Close();
    if (Engine::TextureDrawer* backdrop = GetBackdrop())
        backdrop->SetVisible(true);
}

void GameScreenSettings::OnFourthButton()
{
    GameScreen* screen = CurrentGameScreen();
    Game* game = screen != nullptr ? screen->GetGame() : nullptr;
    if (game == nullptr)
        return;
    const WinStreakManager* streak = WinStreakManager::Find();
    if (!game->IsFirstShotFired() && (streak == nullptr || streak->GetEarnedRewardTiers().empty())) {
        // Nothing played yet: the level ends without a loss.
        game->ChangeState(Game::kStateEnded);
        Close();
        return;
    }
    Engine::LogInfo("GameScreenSettings: leaving a level once played asks through the quit-level popup, "
                    "which this game does not have yet; the level goes on");
}

} // namespace Kelvane::Fizzgrove
