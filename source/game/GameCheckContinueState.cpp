/*
 * Offers the player a way to play on after a level has ended, and leaves for play, the boss's turn
 * or the lost state. Update runs the phases: the offer is shown, the state waits for a button or
 * video result, and the answer sets the accepted or declined phase. Bind and Unbind connect the
 * screen's buttons and need m_screen to be set. Buying with gold and watching a video meet in
 * Resume, which asks the game control for shots or time. Declining may bring up a help popup
 * before the level is lost.
 */
#include "source/game/GameCheckContinueState.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/audio/SoundTables.h"
#include "source/game/AIPlayer.h"
#include "source/game/BucketRow.h"
#include "source/game/ChallengeTowerContinueScreen.h"
#include "source/game/ContinueScreenVariants.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/HavingTroubleScreen.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/sales/PlayOnOffers.h"
#include "source/state/RemoteSettingAt.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {
constexpr uint32_t kStatContinueWait = 56;
const char* const kSpendSource = "ContinueGameScreen";
// The help screen is for players past the first map's early levels.
constexpr uint32_t kHelpFromLevel = 31;
constexpr int32_t kFirstMapId = 1;

int32_t ReadHelpThreshold()
{
    // A missing setting or one that is not an integer gives the default. Zero and negative numbers
    // pass through, and IsHelpScreenDue then never asks for the help screen.
    const Json::Value& value = RemoteSettingAt({"number_losses_before_help_screen"});
    return value.isInt() ? value.asInt() : GameCheckContinueState::kDefaultHelpThreshold;
}

// The win-streak tier of this level reached while a streak runs.
bool IsWinStreakOffer(Game* _game, TQNPlayer* _player)
{
    const WinStreakManager* manager = WinStreakManager::Find();
    if (manager == nullptr || manager->GetState() < 1 || _player == nullptr)
        return false;
    // The cast gives null both for absent save data and for data of another class, so one test
    // below covers both.
    const auto* streak = dynamic_cast<const RemoteWinStreakEventSaveData*>(
        _player->GetEventSaveDataService().FindEventSaveData("Local_Win_Streak"));
    return streak != nullptr && streak->primary_collected != 0 &&
           manager->IsRewardTierReached(_game->GetLevel()->GetNumber());
}
} // namespace

// The first match wins, so the order is the priority: a wanted-pig level in endless mode gets the
// pig screen while that event runs and the endless one otherwise. The names must stay equal to
// those ShowOffer compares. Null means that no special screen applies.
const char* GameCheckContinueState::PickOfferScreen(Game* _game)
{
    const MapDescriptionLevel& level = *_game->GetLevel();
    const EventService* events = EventService::Find();
    if (Game::IsWantedPigLevel() && events != nullptr && events->IsEventRunning("Wanted_Pigs"))
        return "ContinueGameScreenWantedPigs";
    if (_game->GetLevelMode() == Game::kModeEndless)
        return "InfiniteLevelContinueScreen";
    if (level.IsGuestBirdChallenge())
        return "GuestBirdContinueScreen";
    if (IsWinStreakOffer(_game, ProgressLogic::GetInstance().GetPlayer()))
        return "WinStreakContinueScreen";
    if (level.GetMapId() == kChallengeTowerMapId)
        return "ChallengeTowerContinueScreen";
    return nullptr;
}

// Asks for enough losses on the current level, enough progress on the first map and a voucher
// video that is ready. With a threshold of 3, two losses are too few and three are enough.
bool GameCheckContinueState::IsHelpScreenDue(int32_t _threshold)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (_threshold <= 0 || player == nullptr)
        return false;
    WorldProgress& world = player->GetWorldProgress();
    const LevelPosition& position = world.GetPosition();
    MapProgress* map = world.GetMapProgress(position.mapId);
    // A negative level number is raised to 0 before the conversion, since -1 would otherwise
    // become 4294967295.
    const LevelProgress* record =
        map != nullptr ? map->FindLevelProgress(uint32_t(std::max(position.levelNumber, 0))) : nullptr;
    if (record == nullptr || record->numLosses < uint32_t(_threshold))
        return false;
    // Having reached level 30 is not enough; 31 is.
    if (world.GetLevelReached(kFirstMapId) < kHelpFromLevel)
        return false;
    const Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    return adverts != nullptr && adverts->IsPlacementReady(AdHelper::eRainbowBubbleVoucherVideo);
}

// Repeats the disconnecting done in OnExit, for a state destroyed while its offer is open. After a
// normal exit the first two calls find nothing left to do.
GameCheckContinueState::~GameCheckContinueState()
{
    ForgetHelp();
    Unbind();
    StopListeningToAdverts();
}

void GameCheckContinueState::OnEnter(Game* _game)
{
    m_game = _game;
    m_helpThreshold = ReadHelpThreshold();
    _game->GetHud()->CloseSettings();
    m_phase = kShowOffer;
    const int32_t reason = _game->GetEndReason();
    // Both reasons ask for the lost state right on entry, without going through the offer phases.
    if (reason == Game::kEndByBubble || reason == Game::kEndWithoutContinue)
        _game->ChangeState(Game::kStateLost);
}

void GameCheckContinueState::ShowOffer()
{
    // While a transition runs the popup cannot be shown: the offer is tried
    // again next frame, never bound to a screen that is not there. It appears at
    // once, without a slide: touches during a transition are ignored, and the
    // recorded replays tap it as soon as it is there.
    Hud& hud = Hud::GetInstance();
    // A null name has to be replaced first, because a std::string must not be built from a null
    // pointer. A name that matches no branch gets the base continue screen.
    const std::string special = PickOfferScreen(m_game) != nullptr ? PickOfferScreen(m_game) : "";
    if (special == "ContinueGameScreenWantedPigs") {
        m_screen = hud.ShowScreenByName<ContinueGameScreenWantedPigs>(0, 0, false, false, false);
    } else if (special == "InfiniteLevelContinueScreen") {
        m_screen = hud.ShowScreenByName<InfiniteLevelContinueScreen>(0, 0, false, false, false);
    } else if (special == "GuestBirdContinueScreen") {
        m_screen = hud.ShowScreenByName<GuestBirdContinueScreen>(0, 0, false, false, false);
    } else if (special == "WinStreakContinueScreen") {
        m_screen = hud.ShowScreenByName<WinStreakContinueScreen>(WinStreakContinueScreen::kLayout, 0, false, false,
                                                                 false);
    } else if (special == "ChallengeTowerContinueScreen") {
        // The tower's popup calls this state back itself.
        auto* tower = hud.ShowScreenByName<ChallengeTowerContinueScreen>(ChallengeTowerContinueScreen::kLayoutType, 0,
                                                                         false, true, true);
        if (tower == nullptr)
            return;
        // m_screen stays null for the tower, so Bind and Unbind do nothing while its popup is
        // open.
        tower->SetUp(this, m_game->GetObjectiveType(), m_game->GetObjectiveProgress(), m_game->GetObjectiveTarget());
        m_phase = kWaiting;
        return;
    } else {
        m_screen = hud.ShowScreenByName<ContinueGameScreenBase>(0, 0, false, false, false);
    }
    if (m_screen == nullptr)
        return;
    Bind();
    m_phase = kWaiting;
}

void GameCheckContinueState::Bind()
{
    // The flag prevents a second connection, which would answer one press twice.
    if (m_bound || m_screen == nullptr)
        return;
    m_screen->onEndGame.Connect({this, &GameCheckContinueState::OnCloseClicked});
    m_screen->onBuyBoost.Connect({this, &GameCheckContinueState::OnBuyClicked});
    m_screen->onWatchVideo.Connect({this, &GameCheckContinueState::OnWatchAdvertClicked});
    m_bound = true;
}

void GameCheckContinueState::Unbind()
{
    if (!m_bound || m_screen == nullptr)
        return;
    m_screen->onEndGame.Disconnect({this, &GameCheckContinueState::OnCloseClicked});
    m_screen->onBuyBoost.Disconnect({this, &GameCheckContinueState::OnBuyClicked});
    m_screen->onWatchVideo.Disconnect({this, &GameCheckContinueState::OnWatchAdvertClicked});
    m_bound = false;
}

void GameCheckContinueState::Update(Game* _game, uint32_t _dtMs)
{
    // The board, the buckets and the displays keep moving while the offer is open.
    _game->GetBoardManager()->Update(_dtMs);
    _game->GetBucketRow()->Update(float(_dtMs));
    _game->GetHud()->Update(_dtMs);
    if (ScoreAnimationList* scores = _game->GetScoreAnimations())
        scores->Update(_dtMs);
    _game->GetArcadeText()->Update(_dtMs);

    switch (m_phase) {
    case kShowOffer:
        ShowOffer();
        break;
    case kWaiting:
        // ShowHelp clears m_helpDue only once the popup exists, so a failed attempt is repeated at
        // the next update.
        if (m_helpDue)
            ShowHelp();
        break;
    case kAccepted: {
        // Counts updates, not time: if the game screen is settled at the third update of this
        // phase, 3 has been added.
        _game->AddToStat(kStatContinueWait, 1);
        if (!Hud::GetInstance().IsGameScreenSettled())
            break;
        // A tower floor's continue always brings the remote continue power-up.
        if (_game->GetLevel()->GetMapId() == kChallengeTowerMapId)
            _game->SetPendingPowerUp(GameHelper::GetContinueBoostKind(0, ""));
        _game->RefillLauncher();
        const AIPlayer* boss = _game->GetAIPlayer();
        // On this path m_resuming stays false, so OnExit does not load a bubble before the boss's
        // turn.
        if (_game->GetObjectiveType() == 3 && boss != nullptr && boss->IsBusy()) {
            _game->ChangeState(Game::kStateBossTurn);
            break;
        }
        // Has to be set before the state changes, because OnExit reads it to decide whether to
        // load the next bubble.
        m_resuming = true;
        _game->ChangeState(Game::kStatePlaying);
        break;
    }
    case kDeclined:
        _game->ChangeState(Game::kStateLost);
        break;
    default:
        // An unexpected phase becomes a refusal, and the next update then leaves for the lost
        // state instead of waiting for ever.
        m_phase = kDeclined;
        break;
    }
}

bool GameCheckContinueState::ContinueWithShots(int32_t _shots, int32_t _powerUpId, bool)
{
    // The phase moves on only after the game control has granted the shots; a false result leaves
    // the state as it was.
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
    // The offer closes first: the help popup follows once the router can show it.
    m_helpDue = IsHelpScreenDue(m_helpThreshold);
    // Waiting together with m_helpDue is what makes Update open the help popup; without it the
    // level is lost at the next update.
    m_phase = m_helpDue ? kWaiting : kDeclined;
}

void GameCheckContinueState::ShowHelp()
{
    m_help = Hud::GetInstance().ShowPopup<HavingTroubleScreen>();
    if (m_help == nullptr)
        return;
    m_helpDue = false;
    m_help->m_Closed.Connect({this, &GameCheckContinueState::OnHelpClosed});
}

void GameCheckContinueState::OnHelpClosed()
{
    ForgetHelp();
    m_phase = kDeclined;
}

void GameCheckContinueState::ForgetHelp()
{
    // The handler is taken off before the pointer is cleared. This also withdraws a help popup
    // that was due but not yet shown.
    if (m_help != nullptr)
        m_help->m_Closed.Disconnect({this, &GameCheckContinueState::OnHelpClosed});
    m_help = nullptr;
    m_helpDue = false;
}

void GameCheckContinueState::OnCloseClicked(ContinueGameScreenBase*)
{
    ClientSideAnalytics::GetInstance().SendEvent("play_on_closed_by_user", {});
    // The buttons are disconnected before the answer is handled, so another press cannot decline a
    // second time.
    Unbind();
    OnContinueDeclined();
    Hud::GetInstance().PopScreen();
}

void GameCheckContinueState::Resume(const PlayOnOffer& _offer, bool _time)
{
    // The bonus is one number with two meanings: seconds for a time offer and shots for the other
    // kind. A bonus of 10 thus gives ten seconds or ten bubbles.
    m_game->SetPendingPowerUp(_offer.m_boost);
    if (_time)
        ContinueWithTime(_offer.m_bonus, kExtraTimeItem);
    else
        ContinueWithShots(_offer.m_bonus, kExtraShotsItem, false);
    Hud::GetInstance().PopScreen();
}

void GameCheckContinueState::OnBuyClicked(ContinueGameScreenBase*)
{
    // Disconnecting first keeps a second press from spending again. The paths that leave the offer
    // open must therefore call Bind before they return.
    Unbind();
    // This refers to the screen's own offer, so the screen has to stay until the last use; Resume
    // pops it only after reading the boost and the bonus.
    const PlayOnOffer& offer = *m_screen->GetOffer();
    const bool time = m_screen->IsTimeContinue();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr || !player->HasGold(offer.m_cost)) {
        Bind();
        Hud::GetInstance().ShowNotEnoughGold(offer.m_cost, kSpendSource);
        return;
    }
    const bool spent = player->SpendGold(kSpendSource, time ? "Adds Extra Time" : "Adds Extra Bubbles", offer.m_cost);
    AudioManager::GetInstance().PlaySound(SoundTables::kPurchaseSound);
    if (!spent) {
        // A refused spend grants nothing; the offer stays answerable.
        Engine::LogError("continue offer: the profile refused the gold spend; the offer stays open");
        Bind();
        return;
    }
    // Reached only once the gold is spent, so a refused purchase is neither marked, reported nor
    // granted.
    PlayOnOffers::GetInstance().MarkOfferBoughtOnLevel();
    ClientSideAnalytics::GetInstance().PurchaseMoves(time ? "time" : "bubbles", int32_t(offer.m_bonus));
    player->GetGoldCurrency().SyncDisplayed();
    Resume(offer, time);
}

void GameCheckContinueState::OnWatchAdvertClicked(ContinueGameScreenBase*)
{
    // Without a video to show, the screen keeps its handlers and the player is told, as every
    // other rewarded video's button does: a press must never change nothing.
    auto* adverts = Engine::Adverts::AdManager::GetInstance();
    auto* results = Engine::Adverts::AdManager::GetAdResultChannel();
    // The result channel is tested before the video is requested, so none starts whose outcome
    // could not be heard.
    if (adverts == nullptr || results == nullptr || !adverts->ShowRewardedAd(AdHelper::ePlayOnOfferVideo)) {
        Hud::GetInstance().ShowPopup<NoAdvertsAvailable>(1, false, true, true, false);
        return;
    }
    Unbind();
    // Cleared for each video, so a reward noted earlier cannot pay for this one.
    m_rewardPending = false;
    m_listeningToAdverts = true;
    results->AddListener(this, &GameCheckContinueState::OnAdvertResult);
}

// Code 1 only notes the reward, and 2 or 3 pays it out. The sequence 1, 2 pays once and a
// following 3 is ignored, while 1, 0 drops the reward and makes the buttons answer again.
void GameCheckContinueState::OnAdvertResult(int32_t _code)
{
    if (!m_listeningToAdverts || m_screen == nullptr)
        return;
    if (_code == 1) {
        m_rewardPending = true;
    } else if (_code == 0) {
        StopListeningToAdverts();
        Bind();
    } else if ((_code == 2 || _code == 3) && m_rewardPending) {
        // Listening ends before the payout, so a further code arriving meanwhile cannot grant the
        // offer twice.
        StopListeningToAdverts();
        if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
            player->AddVideoContinueToday();
        ClientSideAnalytics::GetInstance().PurchaseMoves(m_screen->IsTimeContinue() ? "time" : "bubbles",
                                                         int32_t(m_screen->GetOffer()->m_bonus));
        Resume(*m_screen->GetOffer(), m_screen->IsTimeContinue());
        // The day's video continues are counted against a daily limit: a kill now must not undo one.
        ProgressLogic::GetInstance().SavePlayer();
    }
}

void GameCheckContinueState::StopListeningToAdverts()
{
    // With the flag down OnAdvertResult ignores further codes, even when there is no channel to
    // remove the listener from.
    m_listeningToAdverts = false;
    m_rewardPending = false;
    if (auto* results = Engine::Adverts::AdManager::GetAdResultChannel())
        results->RemoveListener(this, &GameCheckContinueState::OnAdvertResult);
}

void GameCheckContinueState::OnExit(Game* _game)
{
    ForgetHelp();
    Unbind();
    StopListeningToAdverts();
    m_screen = nullptr;
    // The launcher is locked on every way out, whether the level goes on or is lost.
    _game->GetCannon()->AddLock(kLauncherLock);
    _game->GetHud()->OpenSettings();
    m_helpThreshold = 0;
    // Back to play: the next bubble comes to the launcher.
    if (m_resuming)
        _game->LoadNextBubble(false);
    // Cleared after use, so that a later offer ending in a loss does not load a bubble.
    m_resuming = false;
}

} // namespace Kelvane::Fizzgrove
