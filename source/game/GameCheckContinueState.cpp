#include "source/game/GameCheckContinueState.h"

#include "engine/Core/Log.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/audio/SoundTables.h"
#include "source/game/BucketRow.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/LevelHud.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {
constexpr uint32_t kStatContinueWait = 56;
const char* const kSpendSource = "ContinueGameScreen";
} // namespace

GameCheckContinueState::~GameCheckContinueState()
{
    Unbind();
}

void GameCheckContinueState::OnEnter(Game* _game)
{
    m_game = _game;
    _game->GetHud()->CloseSettings();
    m_phase = kShowOffer;
    const int32_t reason = _game->GetEndReason();
    if (reason == Game::kEndByBubble || reason == Game::kEndWithoutContinue)
        _game->ChangeState(Game::kStateLost);
}

void GameCheckContinueState::ShowOffer()
{
    // While a transition runs the popup cannot be shown: the offer is tried
    // again next frame, never bound to a screen that is not there. It appears at
    // once, without a slide: touches during a transition are ignored, and the
    // recorded replays tap it as soon as it is there.
    m_screen = Hud::GetInstance().ShowScreenByName<ContinueGameScreenBase>(0, 0, false, false, false);
    if (m_screen == nullptr)
        return;
    Bind();
    m_phase = kWaiting;
}

void GameCheckContinueState::Bind()
{
    if (m_bound || m_screen == nullptr)
        return;
    m_screen->m_closeClicked.Connect({this, &GameCheckContinueState::OnCloseClicked});
    m_screen->m_buyClicked.Connect({this, &GameCheckContinueState::OnBuyClicked});
    m_screen->m_watchAdvertClicked.Connect({this, &GameCheckContinueState::OnWatchAdvertClicked});
    m_bound = true;
}

void GameCheckContinueState::Unbind()
{
    if (!m_bound || m_screen == nullptr)
        return;
    m_screen->m_closeClicked.Disconnect({this, &GameCheckContinueState::OnCloseClicked});
    m_screen->m_buyClicked.Disconnect({this, &GameCheckContinueState::OnBuyClicked});
    m_screen->m_watchAdvertClicked.Disconnect({this, &GameCheckContinueState::OnWatchAdvertClicked});
    m_bound = false;
}

void GameCheckContinueState::Update(Game* _game, uint32_t _dtMs)
{
    _game->GetBoardManager()->Update(_dtMs);
    _game->GetBucketRow()->Update(float(_dtMs));
    _game->GetArcadeText()->Update(_dtMs);

    switch (m_phase) {
    case kShowOffer:
        ShowOffer();
        break;
    case kWaiting:
        break;
    case kAccepted: {
        _game->AddToStat(kStatContinueWait, 1);
        if (!Hud::GetInstance().IsGameScreenSettled())
            break;
        _game->RefillLauncher();
        m_resuming = true;
        _game->ChangeState(Game::kStatePlaying);
        break;
    }
    case kDeclined:
        _game->ChangeState(Game::kStateLost);
        break;
    default:
        m_phase = kDeclined;
        break;
    }
}

bool GameCheckContinueState::ContinueWithShots(int32_t _shots, int32_t _powerUpId, bool)
{
    if (!m_gameControl->ContinueWithShots(_shots, _powerUpId, true))
        return false;
    m_phase = kAccepted;
    return true;
}

bool GameCheckContinueState::ContinueWithTime(int32_t _seconds, int32_t _powerUpId)
{
    if (!m_gameControl->ContinueWithTime(_seconds, _powerUpId))
        return false;
    m_phase = kAccepted;
    return true;
}

void GameCheckContinueState::OnContinueDeclined()
{
    // The help screen needs a ready advert placement, and no advert provider is
    // hosted here: the loss follows at once.
    m_phase = kDeclined;
}

void GameCheckContinueState::OnCloseClicked()
{
    ClientSideAnalytics::GetInstance().SendEvent("play_on_closed_by_user", {});
    Unbind();
    OnContinueDeclined();
    Hud::GetInstance().PopScreen();
}

void GameCheckContinueState::Resume(const ContinueOffer& _offer, bool _time)
{
    m_game->SetPendingPowerUp(_offer.powerUpId);
    if (_time)
        ContinueWithTime(_offer.amount, kExtraTimeItem);
    else
        ContinueWithShots(_offer.amount, kExtraShotsItem, false);
    Hud::GetInstance().PopScreen();
}

void GameCheckContinueState::OnBuyClicked()
{
    Unbind();
    const ContinueOffer& offer = *m_screen->GetOffer();
    const bool time = m_screen->GetContinueType() == ContinueGameScreenBase::kTimeContinue;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr || !player->HasGold(offer.goldPrice)) {
        Bind();
        Hud::GetInstance().ShowPurchaseGold(kSpendSource);
        return;
    }
    const bool spent =
        player->SpendGold(kSpendSource, time ? "Adds Extra Time" : "Adds Extra Bubbles", offer.goldPrice);
    AudioManager::GetInstance().PlaySound(SoundTables::kPurchaseSound);
    if (!spent) {
        // A refused spend grants nothing; the offer stays answerable.
        Engine::LogError("continue offer: the profile refused the gold spend; the offer stays open");
        Bind();
        return;
    }
    ClientSideAnalytics::GetInstance().SendEvent(
        "purchase_moves", {{"type", time ? "time" : "bubbles"}, {"amount", std::to_string(offer.amount)}});
    Resume(offer, time);
}

void GameCheckContinueState::OnWatchAdvertClicked()
{
    // No advert is ready here: the advert manager refuses, and the screen keeps its handlers.
}

void GameCheckContinueState::OnExit(Game* _game)
{
    Unbind();
    m_screen = nullptr;
    _game->GetCannon()->AddLock(kLauncherLock);
    _game->GetHud()->OpenSettings();
    // Back to play: the next bubble comes to the launcher.
    if (m_resuming)
        _game->LoadNextBubble(false);
    m_resuming = false;
}

} // namespace Kelvane::Fizzgrove
