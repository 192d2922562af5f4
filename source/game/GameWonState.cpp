/*
 * Runs the win sequence as numbered phases that Update steps through. Phase 1 waits, 3 drops the
 * remaining bubbles, 2 lets them settle, 4 fires the shots left, 2 settles again, 5 plays the
 * announcement, and 6 asks for an interstitial and changes to the ended state. SetPhase records
 * the phase just left, and the shared settling phase uses that to choose between 4 and 5. OnEnter
 * prepares the fields for a new win, since the object is reused; OnExit removes the signal
 * connection, the touch handler and the hand, passes the win on and reports milestones.
 */
#include "source/game/GameWonState.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/Characters/FlashPlayerNodePullBackTutorial.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/FinalBubbleDrop.h"
#include "source/game/FireRemainingShots.h"
#include "source/game/Game.h"
#include "source/game/GameEndedState.h"
#include "source/game/GameStateTable.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/base/Score.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/BossMeter.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/state/RemoteSettingAt.h"

#include <json/json.h>

#include <algorithm>
#include <sstream>

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kShortPauseMs = 500;
constexpr int32_t kLongPauseMs = 2000;
constexpr int32_t kLeadInMs = 150;
constexpr int32_t kSettleMs = 1000;
// The dragons leave this long into the drop even while bubbles still fall.
constexpr uint32_t kDragonsLeaveMs = 2500;
// A falling bubble above this speed keeps the settling phase waiting.
constexpr float kFastFall = 0.6f;
constexpr uint32_t kLoadedBubbleFadeMs = 100;
constexpr uint32_t kDefaultLevelsToTrack[] = {5, 10, 15};
constexpr uint32_t kDefaultLastInitialTutorialLevel = 25;
constexpr int32_t kRotatingWinBonus = 1000;
// Where the rotating board's win bonus shows.
constexpr int16_t kBonusCell[] = {5, 5};

// The top-row bursts as the board drops: the middle cell, then pairs outwards, each
// pair a step later and a colour of its own.
constexpr int16_t kBurstCentreColumn = 6;
constexpr int16_t kBurstPairs = 5;
constexpr int32_t kBurstPairDelayMs = 100;
constexpr float kBurstSpeedLeft = 10.0f;
constexpr float kBurstSpeedRight = 20.0f;
constexpr int32_t kBurstSparks = 5;
constexpr int32_t kBurstDurationMs = 500;
constexpr float kBurstScale = 1.0f;
constexpr int32_t kBubbleColours = 9;
constexpr int32_t kColouredKind = 1;

// The three fireworks beside the you-win announcement, each in a bubble kind's colours.
struct CelebrationFirework {
    Engine::Vec2 position;
    int32_t kind;
    int32_t delayMs;
    float scale;
};
// Each delay is the previous one plus kCelebrationDurationMs (0, 450, 900), so one firework starts
// as the one before it ends.
constexpr CelebrationFirework kCelebration[] = {
    {{200.0f, 400.0f}, 4, 0, 2.0f}, {{500.0f, 500.0f}, 13, 450, 1.5f}, {{400.0f, 350.0f}, 56, 900, 1.0f}};
constexpr int32_t kCelebrationSparks = 12;
constexpr int32_t kCelebrationDurationMs = 450;
constexpr float kCelebrationSpeed = 12.5f;

// A plain bubble's particle texture in a colour drawn for looks only, so the level's draws stay put.
uint32_t RandomColourTexture()
{
    BubbleBase::BubbleType bubble;
    bubble.kind = kColouredKind;
    bubble.colour = Engine::CosmeticRandomRange(0, kBubbleColours);
    return ParticleEffectLibrary::GetPopTextureId(bubble);
}
} // namespace

void GameWonState::PlayTopRowBursts(Game* _game)
{
    GameParticleManager* particles = _game->GetParticles();
    if (particles == nullptr)
        return;
    const BoardGeometry& geometry = _game->GetBoardManager()->GetGeometry();
    const auto burst = [&](int16_t _column, uint32_t _texture, int32_t _delayMs, float _speed) {
        particles->AddFirework(nullptr, geometry.GridToWorld(Game::Cell(_column, 0), true), _texture, kBurstSparks,
                               kBurstDurationMs, _delayMs, _speed, kBurstScale);
    };
    burst(kBurstCentreColumn, RandomColourTexture(), 0, kBurstSpeedRight);
    // Each pair shares one colour and one delay but not its speed: n = 1 gives columns 5 and 7 at
    // 100 ms, and n = 5 gives columns 1 and 11 at 500 ms. Changing the centre or the pair count
    // must keep both columns on the board.
    for (int16_t n = 1; n <= kBurstPairs; ++n) {
        const uint32_t texture = RandomColourTexture();
        burst(int16_t(kBurstCentreColumn - n), texture, n * kBurstPairDelayMs, kBurstSpeedLeft);
        burst(int16_t(kBurstCentreColumn + n), texture, n * kBurstPairDelayMs, kBurstSpeedRight);
    }
}

void GameWonState::AddCelebrationFireworks(Game* _game)
{
    GameParticleManager* particles = _game->GetParticles();
    if (particles == nullptr)
        return;
    for (const CelebrationFirework& firework : kCelebration) {
        BubbleBase::BubbleType bubble;
        bubble.kind = firework.kind;
        particles->AddFirework(_game->GetFrontNode(), firework.position, BubbleArt::GetShotParticleTexture(bubble),
                               kCelebrationSparks, kCelebrationDurationMs, firework.delayMs, kCelebrationSpeed,
                               firework.scale);
    }
}

void GameWonState::ReadMilestoneSettings()
{
    m_levelsToTrack.assign(std::begin(kDefaultLevelsToTrack), std::end(kDefaultLevelsToTrack));
    m_lastInitialTutorialLevel = kDefaultLastInitialTutorialLevel;
    const Json::Value& block = RemoteSettingAt({"facebook_analytics"});
    // Without a settings block the defaults stay: levels 5, 10 and 15, with 25 as the last
    // tutorial level.
    if (!block.isObject())
        return;
    // The block's list replaces the defaults entirely; entries that are not level numbers are left out.
    const Json::Value& levels = block["levels_to_track"];
    // From here a block without a usable list leaves no level tracked, while a missing last
    // tutorial level still keeps its default.
    m_levelsToTrack.clear();
    if (levels.isArray()) {
        for (const Json::Value& level : levels) {
            if (level.isUInt())
                m_levelsToTrack.push_back(level.asUInt());
            else
                Engine::LogError("remote settings facebook_analytics: levels_to_track holds a value that is not a level number");
        }
    }
    const Json::Value& lastTutorial = block["last_initial_tutorial_level"];
    if (lastTutorial.isUInt())
        m_lastInitialTutorialLevel = lastTutorial.asUInt();
}

// Relies on ReadMilestoneSettings having filled the level list and the tutorial level, which
// OnEnter does. Wins on the level blast map are not reported.
void GameWonState::ReportMilestones(Game* _game) const
{
    if (_game->GetLevel()->GetMapId() == kLevelBlastMapId)
        return;
    using Crosslane_Legacy::Analytics::FacebookAnalyticsService;
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>();
    if (social == nullptr)
        return;
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const uint32_t level = _game->GetLevel()->GetNumber();
    const bool tracked = std::find(m_levelsToTrack.begin(), m_levelsToTrack.end(), level) != m_levelsToTrack.end();
    // The mark kept with the player stops a level that is won again from being logged again.
    if (tracked && !player.IsMilestoneReported(level)) {
        social->LogEvent(FacebookAnalyticsService::kLevelCompleted, float(level));
        player.MarkMilestoneReported(level);
    }
    if (level == m_lastInitialTutorialLevel && !player.IsMilestoneReported(level)) {
        social->LogEvent(FacebookAnalyticsService::kInitialTutorialCompleted, float(level));
        player.MarkMilestoneReported(level);
    }
}

// The phase being left has to be saved before it is overwritten, because UpdateSettle reads it to
// learn whether the drop or the remaining shots came before. Clearing the settle time lets a phase
// 2 with no fast bubbles end in its first frame.
void GameWonState::SetPhase(int32_t _phase)
{
    m_previousPhase = m_phase;
    m_phase = _phase;
    if (_phase == 2)
        m_settleMs = 0;
}

void GameWonState::OnEnter(Game* _game)
{
    if (_game->IsRotatingBoard()) {
        // The spin goal shows as met, the bubbles held round the centre fall, and the win pays a bonus.
        PuzzleBoardManager* board = _game->GetBoardManager();
        const BoardGeometry& geometry = board->GetGeometry();
        _game->SetObjectiveCounter(1);
        board->ClearBoardBubbles(geometry.GridToWorld(_game->GetRotationCentreCell(), true));
        _game->ShowScore(geometry.GridToWorld(Game::Cell(kBonusCell[0], kBonusCell[1]), true), kRotatingWinBonus);
        _game->GetScore()->Add(uint32_t(kRotatingWinBonus), 1);
    }
    // The rotating board's bonus is added before the result is recorded, so the score already
    // holds it at this point.
    _game->RecordDecidedResult(true);
    // The condition covers both tests: a timed objective or a rotating board waits 2000 ms, and
    // other levels wait 500 ms.
    m_waitMs = _game->IsTimedObjective() || _game->IsRotatingBoard() ? kLongPauseMs : kShortPauseMs;
    m_previousPhase = m_phase;
    m_phase = 1;
    // Despite its name this flag belongs to phase 6, where it lets the interstitial be requested
    // only once per win.
    m_firstFrame = true;
    m_skipRequested = false;
    // The skip handler is registered for the whole sequence, and OnExit removes it again.
    if (TouchInputManager* touches = _game->GetTouchInputManager())
        touches->AddTouchHandler(&m_skipTouch, kTouchPriority);
    m_announcementStarted = false;
    m_announcementDone = false;
    m_announcementWaitMs = 0;
    // The boss's AI player is stopped here because the playing state is still updated during the
    // win sequence.
    if (_game->IsBossObjective() && _game->GetAIPlayer() != nullptr)
        _game->GetAIPlayer()->m_stopped = true;
    _game->GetCannon()->AddLock(kLauncherLock);
    if (_game->IsBossObjective() && _game->GetHud()->GetBossMeter() != nullptr) {
        _game->GetHud()->GetBossMeter()->SetLevelWon();
        _game->GetHud()->GetBossMeter()->SetHidden(true);
    }
    _game->GetCannonView()->ShowLoadedBubble(false, true, kLoadedBubbleFadeMs, 0);
    _game->GetCharacterManager()->SetSpawnerEnabled(false);
    if (_game->GetAngerMeter() != nullptr)
        _game->GetAngerMeter()->ForceHint();
    ReadMilestoneSettings();
}

// Reached from the info view's finished signal, or from UpdateAnnouncement when that signal takes
// too long. Other panels also report here and must not end the sequence, hence the id check.
void GameWonState::OnPanelFinished(int32_t _id)
{
    if (_id != GameInfoView::kYouWin)
        return;
    m_announcementDone = true;
    SetPhase(6);
}

void GameWonState::Update(Game* _game, uint32_t _dtMs)
{
    // The playing state keeps running beneath the win sequence. Its update may itself change the
    // state, so the phases go on only if this state is still current afterwards.
    if (GameState* playing = _game->GetStateTable()->Get(Game::kStatePlaying))
        playing->Update(_game, _dtMs);
    if (_game->GetCurrentStateId() != GetId())
        return;
    m_dropElapsedMs += _dtMs;

    switch (m_phase) {
    case 1:
        // Counts the opening pause down: at 16 ms a frame, 500 ms is down to 4 after 31 frames,
        // and the 32nd starts the sequence. Comparing before subtracting keeps the remaining time
        // above zero.
        if (int32_t(_dtMs) < m_waitMs) {
            m_waitMs -= int32_t(_dtMs);
            break;
        }
        _game->OnWinSequenceStart();
        // Kept so that OnExit knows the signal was connected; a win left during the opening pause
        // has nothing to disconnect.
        m_game = _game;
        _game->GetInfoView()->GetFinishedSignal().Connect({this, &GameWonState::OnPanelFinished});
        _game->GetFinalBubbleDrop()->Start();
        // The clamp matters because a negative count would turn into a huge one when converted to
        // unsigned.
        _game->GetFireRemainingShots()->AddShots(uint32_t(std::max(_game->GetShotsLeft(), 0)));
        if (GameBottomHudSection* bottom = _game->GetHud()->GetBottomSection())
            bottom->DisableBoosts();
        if (TopLevelIndicatorView* indicator = _game->GetTopLevelIndicator())
            indicator->Hide();
        m_leadInMs = kLeadInMs;
        m_burstStarted = false;
        // The time is added up in every phase, so it is cleared here to measure from the start of
        // the drop.
        m_dropElapsedMs = 0;
        AudioManager::GetInstance().PlayMusic(kWinMusic);
        SetPhase(3);
        break;
    case 3:
        UpdateDrop(_game, _dtMs);
        break;
    case 2:
        UpdateSettle(_game, _dtMs);
        break;
    case 4:
        UpdateRemainingShots(_game, _dtMs);
        break;
    case 5:
        UpdateAnnouncement(_game, _dtMs);
        break;
    case 6: {
        if (m_firstFrame) {
            m_firstFrame = false;
            Hud::GetInstance().ShowInterstitial(_game->PickSummaryAdType(_game->GetLevel()->GetNumber()));
        }
        // Asked again each frame, so the change to the ended state waits until the game screen has
        // settled after the interstitial request.
        if (Hud::GetInstance().IsGameScreenSettled())
            _game->ChangeState(Game::kStateEnded);
        break;
    }
    default:
        break;
    }
}

// Timed objectives, rotating boards and levels with no bubbles to drop go straight to settling.
// Otherwise the flash shows for the lead-in, which at 16 ms a frame takes 10 frames, and the 11th
// hides it, plays the bursts and begins the drop.
void GameWonState::UpdateDrop(Game* _game, uint32_t _dtMs)
{
    if (_game->IsTimedObjective() || _game->IsRotatingBoard() || !_game->GetFinalBubbleDrop()->HasBubbles()) {
        SetPhase(2);
        return;
    }
    if (m_leadInMs > 0) {
        _game->ShowFlash(true);
        m_leadInMs -= int32_t(_dtMs);
        return;
    }
    PuzzleBoardModel& model = _game->GetBoardManager()->GetModel();
    if (!m_burstStarted) {
        m_burstStarted = true;
        _game->ShowFlash(false);
        PlayTopRowBursts(_game);
        AudioManager::GetInstance().PlaySound(kDropSound);
    }
    // The drop is asked for again each frame until the top row is empty.
    model.DropAll(Engine::Vec2(0.0f, 0.0f));
    // Two cells of the row need not count as empty: on a grid 13 cells wide, 11 empty ones are
    // enough.
    if (model.CountEmptyTopRowCells() >= model.GetGridSize().width - 2)
        SetPhase(2);
}

void GameWonState::UpdateSettle(Game* _game, uint32_t _dtMs)
{
    // Any bubble faster than kFastFall sets the wait back to 1000 ms, so the phase ends only after
    // an unbroken calm spell. At 16 ms a frame that is the 63rd slow frame in a row.
    const bool afterDrop = m_previousPhase == 3;
    if (_game->GetFallingBubbles()->IsAnyFasterThan(kFastFall))
        m_settleMs = kSettleMs;
    else
        m_settleMs -= int32_t(_dtMs);
    // This can run on several frames of the same phase, and once more when the bubbles come to
    // rest. Dragons are sent away only after the drop, not after the remaining shots.
    if (afterDrop && m_dropElapsedMs > kDragonsLeaveMs)
        SendDragonsAway(_game);
    if (m_settleMs > 0)
        return;
    if (afterDrop)
        SendDragonsAway(_game);
    // The first settling, after the drop, leads to the remaining shots; the second, after those
    // shots, leads to the announcement.
    SetPhase(m_previousPhase == 4 ? 5 : 4);
}

void GameWonState::SendDragonsAway(Game* _game)
{
    if (PegDragonsManager* dragons = _game->GetPegDragonsManager())
        dragons->RemoveAll(false);
}

// The hand's existence marks whether this phase has begun: the first frame creates it and starts
// the fade-in. The shots are then updated until they are no longer active, the hand fades out, and
// the phase ends.
void GameWonState::UpdateRemainingShots(Game* _game, uint32_t _dtMs)
{
    if (!m_pullBack) {
        ShowPullBack(_game);
        StartPullBackFade(0.0f, 1.0f);
    }
    // The shots wait while the hand fades in or out.
    if (StepPullBackFade(_dtMs))
        return;
    FireRemainingShots* shots = _game->GetFireRemainingShots();
    shots->Update(_dtMs);
    // A timed level counts the shots still to fly on its time display.
    if (_game->GetLevelMode() == Game::kModeTimed && _game->GetHud() != nullptr)
        _game->GetHud()->SetTimeLeft(int32_t(shots->GetShots().GetCount()));
    if (shots->IsActive())
        return;
    // The alpha tells the two finished fades apart: above zero the hand is still showing and must
    // fade out, and at zero it already has. The fade-out ends on exactly 0, as 1 + 1 * (0 - 1), so
    // the test is sure to succeed.
    if (m_pullBack->GetAlpha() <= 0.0f)
        SetPhase(2);
    else
        StartPullBackFade(1.0f, 0.0f);
}

void GameWonState::ShowPullBack(Game* _game)
{
    m_pullBack = Engine::SharedPtr<FlashPlayerNodePullBackTutorial>(
        new FlashPlayerNodePullBackTutorial(FindTimeline(kPullBackAsset, "GameWonState pull-back hand"), Engine::kFlashLoop));
    m_pullBack->SetPosition(Engine::Vec2(kPullBackX, kPullBackY));
    // The hand starts invisible, so it does not flash up at full strength before the fade-in's
    // first step.
    m_pullBack->SetAlpha(0.0f);
    _game->GetSceneLayer()->AddChild(m_pullBack.Get());
    // The shots left and the settled bubbles fall through one another to the buckets.
    _game->GetFallingBubbles()->IgnoreCollisionsBetweenBubbles();
}

void GameWonState::StartPullBackFade(float _from, float _to)
{
    m_fadeStart = _from;
    m_fadeEnd = _to;
    m_fadeElapsedMs = 0;
    m_fading = true;
}

bool GameWonState::StepPullBackFade(uint32_t _dtMs)
{
    if (!m_fading)
        return false;
    // Elapsed time is used before this frame's dt is added, so the first step shows the start
    // alpha. The cap at kPullBackFadeMs keeps a long frame from overshooting; halfway through,
    // either fade gives 0.5.
    const float progress = float(std::min(m_fadeElapsedMs, kPullBackFadeMs)) / float(kPullBackFadeMs);
    m_pullBack->SetAlpha(m_fadeStart + progress * (m_fadeEnd - m_fadeStart));
    // The step that reaches the end alpha still counts as fading.
    if (m_fadeElapsedMs >= kPullBackFadeMs)
        m_fading = false;
    m_fadeElapsedMs += _dtMs;
    return true;
}

void GameWonState::RemovePullBack()
{
    if (m_pullBack)
        m_pullBack->RemoveFromParent();
    // Dropping the reference matters as much as removing the node: UpdateRemainingShots creates a
    // new hand for the next win only when it finds none.
    m_pullBack = Engine::SharedPtr<FlashPlayerNodePullBackTutorial>();
    m_fading = false;
}

void GameWonState::UpdateAnnouncement(Game* _game, uint32_t _dtMs)
{
    if (!m_announcementStarted) {
        m_announcementStarted = true;
        GameInfoView* panel = _game->GetInfoView();
        // A you-win panel that is already current is left to play on, without a second darkening
        // or more fireworks.
        if (panel->GetCurrentId() != GameInfoView::kYouWin) {
            _game->SetScreenDarken(true, 0.0f);
            panel->PlayYouWin(GameInfoView::kYouWinAsset);
            // The win-streak counter in the bar shrinks away.
            if (GameBottomHudSection* bottom = _game->GetHud()->GetBottomSection())
                bottom->StartSequence();
            AddCelebrationFireworks(_game);
        }
        return;
    }
    // Counting begins the frame after the start. The skip comes before the check below, so if the
    // panel reports its end during FinishCurrent, that is seen in the same frame.
    m_announcementWaitMs += _dtMs;
    // A skipped sequence does not wait for the announcements to play out.
    if (m_skipRequested && !m_announcementDone)
        _game->GetInfoView()->FinishCurrent();
    if (m_announcementDone || m_announcementWaitMs < kMaxAnnouncementWaitMs)
        return;
    std::ostringstream text;
    text << "level " << _game->GetLevel()->GetNumber() << ": the you-win announcement (asset 0x" << std::hex
         << std::uppercase << GameInfoView::kYouWinAsset << ") did not report its end within " << std::dec
         << kMaxAnnouncementWaitMs << " ms; the level ends";
    Engine::LogError(text.str().c_str());
    // Acting as if the panel had reported its end keeps the level from hanging in this phase.
    OnPanelFinished(GameInfoView::kYouWin);
}

void GameWonState::OnExit(Game* _game)
{
    if (m_game != nullptr)
        m_game->GetInfoView()->GetFinishedSignal().Disconnect({this, &GameWonState::OnPanelFinished});
    m_game = nullptr;
    if (TouchInputManager* touches = _game->GetTouchInputManager())
        touches->RemoveTouchHandler(&m_skipTouch);
    RemovePullBack();
    // The cast gives null both for a missing state and for one of another type, and the win is
    // then simply not passed on.
    if (auto* ended = dynamic_cast<GameEndedState*>(_game->GetStateTable()->Get(Game::kStateEnded)))
        ended->SetWon(true);
    ReportMilestones(_game);
}

} // namespace Kelvane::Fizzgrove
