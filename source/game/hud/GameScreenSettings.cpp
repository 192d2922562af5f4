#include "source/game/hud/GameScreenSettings.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/game/hud/IGameScreenSettingsCB.h"
#include "source/game/hud/IQuitLevelPopup.h"
#include "source/gui/Button.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/state/RemoteSettingAt.h"

namespace Kelvane::Fizzgrove {

namespace {

// The level's own count-up of the dim: 0 to the dimmed alpha in about 333 ms.
constexpr float kPausePace = 0.3f;

int32_t PauseNewsDelay()
{
    const Json::Value& value = RemoteSettingAt({"news", "pauseTimer"});
    return value.isNumeric() && !value.isBool() ? int32_t(value.asDouble()) : GameScreenSettings::kDefaultPauseNewsMs;
}

bool IsNewsTop()
{
    return dynamic_cast<NewsScreen*>(Hud::GetInstance().GetTopScreen()) != nullptr;
}

IGameScreenSettingsCB* CurrentGameScreen()
{
    return dynamic_cast<IGameScreenSettingsCB*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
}

} // namespace

GameScreenSettings::GameScreenSettings(Scene* _scene, Engine::Node* _parent, const Engine::Vec2& _corner,
                                       const Engine::Vec2& _screenSize)
    : SettingsController(_parent, _corner, _screenSize, kPausePace)
{
    BuildButtons(_scene, "pause_comp", "home_comp");
    if (Button* pause = GetPauseButton())
        pause->m_clickSignal.Connect({this, &GameScreenSettings::OnMenuClicked});
    if (Button* backdrop = GetBackdropButton())
        backdrop->m_clickSignal.Connect({this, &GameScreenSettings::OnMenuClicked});
    if (Button* home = GetFourthButton()) {
        home->m_clickSignal.Connect({this, &GameScreenSettings::OnHomeClicked});
        home->SetButtonSound(kHomeClickSound);
        home->SetSoundType(Button::kOwnSoundType);
    }
}

void GameScreenSettings::Update(uint32_t _dtMs)
{
    SettingsController::Update(_dtMs);
    if (!IsOpen())
        return;
    if (GetBackdropButton() != nullptr)
        GetBackdropButton()->SetActive(IsDimmed() && m_backdropAlpha.current == m_backdropAlpha.target);
    if (!m_newsTimer.IsExpired() && m_newsTimer.Update(float(_dtMs)))
        ShowPauseNews();
}

void GameScreenSettings::Open()
{
    SettingsController::Open();
    if (Button* home = GetFourthButton(); home != nullptr && IsOpen()) {
        const IGameScreenSettingsCB* screen = CurrentGameScreen();
        const bool game = screen != nullptr && screen->HasSettingsGame();
        const bool shown = !game || screen->IsSettingsGamePlaying() || !screen->IsSettingsGameFirstShotFired();
        // Shown, it takes taps once the fan is out, as its neighbours do.
        home->SetVisible(shown, false);
        if (!shown)
            home->SetActive(false);
    }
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
    const int32_t newsDelay = PauseNewsDelay();
    if (newsDelay == 0)
        ShowPauseNews();
    else if (newsDelay > 0)
        m_newsTimer.Start(float(newsDelay));
}

void GameScreenSettings::ShowPauseNews()
{
    m_newsTimer.Stop();
    if (IsNewsTop())
        return;
    const auto* adverts = Engine::Adverts::AdManager::GetInstance();
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    if (adverts == nullptr || connectivity == nullptr || !connectivity->IsConnected()
        || !adverts->IsPlacementReady(AdHelper::eNewsFeedPause))
        return;
    NewsScreen* news = Hud::GetInstance().ShowPopup<NewsScreen>(1, false, true, true, false);
    if (news == nullptr)
        return;
    m_newsPopup = news;
    news->SetSource("game_paused");
    news->SetOnClosed({this, &GameScreenSettings::OnNewsClosed});
    news->SetOnShown({this, &GameScreenSettings::OnNewsShown});
    news->SetOnBack({this, &GameScreenSettings::OnNewsBack});
    // The dim fades while the news shows.
    m_backdropAlpha.target = 0.0f;
    m_backdropAlpha.finished = false;
}

void GameScreenSettings::OnNewsShown()
{
    // Only this menu closes it: its own back button goes and its back key only asks the menu.
    if (m_newsPopup != nullptr)
        m_newsPopup->SetClosable(false);
}

void GameScreenSettings::OnNewsClosed()
{
    m_backdropAlpha.target = kDimmedAlpha;
    m_backdropAlpha.finished = false;
}

void GameScreenSettings::DismissNewsPopup()
{
    if (m_newsPopup != nullptr)
        m_newsPopup->ClearCallbacks();
    m_newsPopup = nullptr;
    if (!IsDimmed())
        ShowButton();
}

void GameScreenSettings::Resume()
{
    const bool newsAttached = m_newsPopup != nullptr;
    if (IGameScreenSettingsCB* screen = CurrentGameScreen())
        screen->Resume();
    else
        Close();
    m_newsTimer.Stop();
    if (Engine::TextureDrawer* backdrop = GetBackdrop())
        backdrop->SetVisible(true);
    if (m_newsPopup != nullptr) {
        m_newsPopup->ClearCallbacks();
        m_newsPopup = nullptr;
    }
    if (IsNewsTop())
        Hud::GetInstance().PopScreen(true);
    if (m_quitPopup != nullptr) {
        m_quitPopup->SetOnClosed({});
        m_quitPopup = nullptr;
    }
    // A resume that only took the news away leaves the level paused under the open menu: the dim
    // comes back and takes the taps beside the menu, so none reaches the board.
    m_backdropAlpha.target = newsAttached && IsOpen() ? kDimmedAlpha : 0.0f;
    m_backdropAlpha.finished = false;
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
