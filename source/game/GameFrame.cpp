/*
 * Advances a level by frame time, switches its states and books its result. Update hands time to
 * StepLevel, which runs the state machine before the characters and the boss, then plays the
 * darkening and shake that SetScreenDarken and StartShake only arm. A result is booked in two
 * stages: RecordDecidedResult writes it to the profile and saves once, before the celebration, and
 * RecordLevelResult later adds what the celebration improved and fills the statistics. Many parts
 * of the level may be null, and their step is then skipped.
 */
#include "engine/Core/Log.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveData.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Game.h"
#include "source/game/GameEndedState.h"
#include "source/game/GameScreen.h"
#include "source/game/GameState.h"
#include "source/game/GameStateMachine.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameWonState.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/Score.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/LevelView.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

// The frame, state changes, pause, darkening, flash and shake, and the level result.

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kDarkenedAlpha = 0.3f;
// CountUpValue moves 0.005 per unit: the darkening 0.00125 per millisecond
// (0 to 0.3 in 240 ms), the shake 0.05 radians per millisecond.
constexpr float kDarkenStepPerMs = 0.25f;
constexpr float kShakeStepPerMs = 10.0f;
// Two full sine periods, so the swing ends where it began; at 0.05 radians per millisecond that
// takes about 251 ms.
constexpr float kShakeEnd = 4.0f * std::numbers::pi_v<float>;
constexpr float kShakeAmplitude = 4.0f;
constexpr uint32_t kResultMoodHideMs = 100;
// The win sequence's step, and the level time a skipped one may take at most in one frame.
constexpr uint32_t kWinStepMs = 16;
// At 16 ms a step this allows 3750 extra steps in one frame.
constexpr uint32_t kMaxSkippedWinMs = 60000;

// Statistics the level result writes.
constexpr uint32_t kStatBoardBubblesLeft = 14;
constexpr uint32_t kStatStars = 38;
constexpr uint32_t kStatScore = 39;
constexpr uint32_t kStatProgressImproved = 40;
constexpr uint32_t kStatAngerMeterCharged = 50;
constexpr uint32_t kStatBoostsHeld = 52;
constexpr uint32_t kStatSpecialBubblesLeft = 54;
constexpr uint32_t kTextStatResultScreen = 1;
constexpr uint32_t kTextStatBirdName = 2;
// RecordLevelResult adds up what the player still holds of these into a single statistic.
constexpr int32_t kBoostsCounted[] = {GameProgressHelper::ePowerUp_ColourCrush, GameProgressHelper::ePowerUp_Fireball,
                                      GameProgressHelper::ePowerUp_RainbowBubble,
                                      GameProgressHelper::ePowerUp_EagleEye};

// Takes the oldest id. An empty list is logged and gives 0, because front() on an empty deque is
// undefined behaviour.
uint32_t PopFront(std::deque<uint32_t>& _list, const char* _name)
{
    if (_list.empty()) {
        Engine::LogError((std::string("popped the empty ") + _name + " list").c_str());
        return 0;
    }
    const uint32_t id = _list.front();
    _list.pop_front();
    return id;
}

} // namespace

void Game::Update(uint32_t _dtMs)
{
    const auto* won
        = dynamic_cast<const GameWonState*>(m_stateMachine != nullptr ? m_stateMachine->GetCurrent() : nullptr);
    if (won == nullptr) {
        // Dropped outside the won state, so a remainder never leaks into a later win sequence.
        m_winStepCarryMs = 0;
        StepLevel(_dtMs);
        return;
    }
    // The win sequence runs in steps of one length whatever the frames are, so a tap
    // that plays the rest of it out in this frame ends it on the score and board that
    // waiting reaches. The cap only catches a sequence that never ends.
    m_winStepCarryMs += _dtMs;
    // A 40 ms frame runs two steps and carries 8 ms; a second one of 40 ms then has 48 ms and runs
    // three. The state is checked before each step because a step may itself leave the won state.
    for (; m_winStepCarryMs >= kWinStepMs && GetCurrentStateId() == kStateWon; m_winStepCarryMs -= kWinStepMs)
        StepLevel(kWinStepMs);
    // These steps come on top of the frame's own time and leave the carry alone. Skipping and the
    // state are asked again before each one, so the loop stops as soon as the sequence is over.
    for (uint32_t step = 0;
         step < kMaxSkippedWinMs / kWinStepMs && won->IsSkipping() && GetCurrentStateId() == kStateWon; ++step)
        StepLevel(kWinStepMs);
}

void Game::StepLevel(uint32_t _dtMs)
{
    // The first step leaves out the state machine, characters, boss, ambience and row indicator;
    // only the meter, darkening and shake below are handled, and level time starts with the second
    // step.
    if (!m_firstUpdateDone) {
        m_firstUpdateDone = true;
    } else {
        if (m_stateMachine != nullptr)
            m_stateMachine->Update(_dtMs);
        if (m_characterManager != nullptr)
            m_characterManager->Update(_dtMs);
        if (m_aiPlayer != nullptr)
            m_aiPlayer->Update(_dtMs);
        AudioManager& audio = AudioManager::GetInstance();
        // An ambience of -1 counts as none chosen; any other is started again whenever it is found
        // silent.
        if (audio.GetAmbience() != -1 && !audio.IsAmbiencePlaying())
            audio.StartAmbience();
        if (m_topLevelIndicator != nullptr && m_boardManager != nullptr) {
            m_topLevelIndicator->SetTopRow(m_boardManager->GetModel().GetForecaster().GetRowShift());
            m_topLevelIndicator->Update(_dtMs);
        }
    }
    if (m_angerMeter != nullptr)
        m_angerMeter->Refresh();

    m_darkenAlpha.Update(float(_dtMs) * kDarkenStepPerMs);
    if (m_darkenQuad != nullptr)
        m_darkenQuad->SetAlpha(m_darkenAlpha.current);
    // The hold runs only once the fade has arrived. Darkening with a hold of 500 ms takes 240 ms
    // to fade in, stays for about 500 ms and needs another 240 ms to clear. A hold of 0 skips this
    // block, so the darkness stays until SetScreenDarken is called again.
    if (m_darkenHoldMs > 0.0f && m_darkenAlpha.finished) {
        m_darkenHoldMs -= float(_dtMs);
        if (m_darkenHoldMs <= 0.0f) {
            m_darkenAlpha.target = 0.0f;
            // The finished flag has to follow the new target, or the fade back would count as
            // already done.
            m_darkenAlpha.finished = m_darkenAlpha.current == 0.0f;
        }
    }

    if (!m_shaking) {
        m_screen->SetPosition(m_screenRestPosition);
        return;
    }
    m_shake.Update(float(_dtMs) * kShakeStepPerMs);
    // The end puts the screen exactly on its rest position instead of trusting the last sine value
    // to be zero.
    if (m_shake.finished) {
        m_screen->SetPosition(m_screenRestPosition);
        m_shaking = false;
        return;
    }
    Engine::Vec3 shaken = m_screenRestPosition;
    // Always offset from the rest position, not from the last shaken one, so errors cannot add up.
    // The swing reaches 4 to one side after about 31 ms, when the angle is a quarter turn.
    shaken.x += kShakeAmplitude * std::sin(m_shake.current);
    m_screen->SetPosition(shaken);
}

// Refuses an id outside the range from initialisation to ended, or a change without a machine,
// with a log entry. An id in range that has no state returns silently, with the current state and
// any override left as they were.
void Game::ChangeState(int32_t _id)
{
    if (_id < kStateInitialisation || _id > kStateEnded) {
        Engine::LogError(("level state change to " + std::to_string(_id) + " refused: no such state").c_str());
        return;
    }
    if (m_stateMachine == nullptr) {
        Engine::LogError(("level state change to " + std::to_string(_id) + " refused: no state machine").c_str());
        return;
    }
    GameState* next = m_states->Get(_id);
    if (next == nullptr)
        return;
    // An override belongs to the state it was laid over and must not outlive a real change.
    m_stateMachine->SetOverride(nullptr);
    m_stateMachine->ChangeState(next);
}

// An id without a state leaves the present override in place; clearing it is left to ChangeState.
void Game::SetOverrideState(int32_t _id)
{
    GameState* state = m_states != nullptr ? m_states->Get(_id) : nullptr;
    if (state != nullptr)
        m_stateMachine->SetOverride(state);
}

void Game::ShutdownStateMachine()
{
    // The machine's destruction exits the current state (the started state
    // included) once.
    const int32_t current = GetCurrentStateId();
    // Only a level under way counts as abandoned: with no state, in the started state or in the
    // ended state the streak is left alone. The id is read before the machine is deleted, since it
    // cannot be asked afterwards.
    if (current != kNoState && current != kStateStarted && current != kStateEnded) {
        // Leaving a level before it ended breaks the win streak.
        const WinStreakManager* streak = WinStreakManager::Find();
        // A streak of 0 has nothing to lose, so it causes no save.
        if (streak != nullptr && streak->GetStreakCount() >= 1 && m_player != nullptr) {
            EventSaveData* record = m_player->GetEventSaveDataService().FindEventSaveData("Local_Win_Streak");
            if (record != nullptr)
                record->Reset();
            ProgressLogic::GetInstance().SavePlayer();
        }
    }
    // The machine goes first because its destruction still exits a state that the table holds;
    // deleting the table before it would leave that exit calling a destroyed object.
    delete m_stateMachine;
    m_stateMachine = nullptr;
    delete m_states;
    m_states = nullptr;
}

int32_t Game::GetCurrentStateId() const
{
    const GameState* current = m_stateMachine != nullptr ? m_stateMachine->GetCurrent() : nullptr;
    return current != nullptr ? current->GetId() : kNoState;
}

// Keeping the HUD spares only its own pause call: the launcher's touch, the ambience and the
// boosts are stopped either way.
void Game::Pause(bool _keepHud)
{
    m_paused = true;
    if (!_keepHud && m_hud != nullptr)
        m_hud->Pause();
    // A finger held down as the pause begins must not still count as a touch when play goes on.
    ClearLauncherPressed();
    AudioManager::GetInstance().StopAmbience();
    // Play brings them back as the loaded shot allows.
    if (GameBottomHudSection* bar = m_hud != nullptr ? m_hud->GetBottomSection() : nullptr)
        bar->DisableBoosts();
    if (m_angerMeter != nullptr)
        m_angerMeter->Refresh();
}

// The HUD may refuse, and the level then stays paused until a later call succeeds. Without a HUD
// it resumes at once.
void Game::Resume()
{
    if (m_hud != nullptr && !m_hud->Resume())
        return;
    m_paused = false;
    if (m_angerMeter != nullptr)
        m_angerMeter->Refresh();
}

void Game::UpdatePauseHandling(uint32_t _dtMs)
{
    if (m_hud != nullptr)
        m_hud->UpdateSettings(_dtMs);
}

void Game::UpdateParticles(uint32_t _dtMs)
{
    if (m_particles != nullptr)
        m_particles->Update(_dtMs);
}

void Game::UpdateViews(uint32_t _dtMs)
{
    if (m_levelView != nullptr)
        m_levelView->Update(_dtMs);
    if (m_cannonView != nullptr)
        m_cannonView->Update(_dtMs);
    if (m_hud != nullptr)
        m_hud->Update(_dtMs);
    if (m_scoreAnimations != nullptr)
        m_scoreAnimations->Update(_dtMs);
    if (m_arcadeText != nullptr)
        m_arcadeText->Update(_dtMs);
    if (m_collectionAnimations != nullptr)
        m_collectionAnimations->Update(_dtMs);
    if (m_gameInfoView != nullptr)
        m_gameInfoView->Update(_dtMs);
}

void Game::ClearLauncherPressed()
{
    if (m_cannon != nullptr)
        m_cannon->SetTouching(false);
}

void Game::CloseSettingsPanel()
{
    if (m_hud != nullptr)
        m_hud->CloseSettings();
}

// Only sets the goal; StepLevel does the fading, starting from the present alpha, so a call in
// mid-fade causes no jump. If the alpha is already at the goal, the fade counts as finished and
// the hold starts with the next step.
void Game::SetScreenDarken(bool _on, float _holdMs)
{
    m_darkenAlpha.target = _on ? kDarkenedAlpha : 0.0f;
    m_darkenAlpha.finished = m_darkenAlpha.current == m_darkenAlpha.target;
    m_darkenHoldMs = _holdMs;
}

void Game::ShowFlash(bool _visible)
{
    if (m_flashGroup != nullptr)
        m_flashGroup->SetVisible(_visible);
}

// Calling this during a shake starts the swing over from the rest position, so repeated calls
// prolong the shake without making it wider.
void Game::StartShake()
{
    m_shaking = true;
    m_shake.current = 0.0f;
    m_shake.target = kShakeEnd;
    m_shake.finished = false;
}

void Game::SetResultMood(bool _won)
{
    if (m_characterManager != nullptr) {
        if (_won)
            m_characterManager->OnWon();
        else
            m_characterManager->OnLost();
    }
    // The boss reacts the other way.
    if (m_aiPlayer != nullptr)
        m_aiPlayer->PlayReaction(!_won);
    if (m_cannonView != nullptr)
        m_cannonView->ShowLoadedBubble(false, true, kResultMoodHideMs, 0);
}

// The order matters at the end: the splitter follows the dragons so that it sees what they did in
// this same call. The buckets are emptied on each call, before the dragons move, so their contents
// never build up over frames.
void Game::UpdateActors(uint32_t _dtMs)
{
    if (m_boardManager != nullptr) {
        PuzzleBoardModel& model = m_boardManager->GetModel();
        model.UpdatePackEvents(_dtMs);
        model.UpdateDirectedLineTimer(_dtMs);
    }
    if (m_fallingBubbles != nullptr)
        m_fallingBubbles->Update(float(_dtMs));
    if (m_bubbleAnimations != nullptr)
        m_bubbleAnimations->Update(_dtMs);
    m_buckets.Clear();
    if (m_pegDragonsManager != nullptr)
        m_pegDragonsManager->Update(float(_dtMs));
    // Copies that dragons knocked off this frame appear now.
    if (m_fallingBubbleSplitter != nullptr)
        m_fallingBubbleSplitter->Update(float(_dtMs));
}

PhysicsWorld* Game::GetPhysicsWorld()
{
    return m_simulationLayer != nullptr ? m_simulationLayer->GetPhysicsWorld() : nullptr;
}

// Endless levels and guest-bird challenges never take a life, and ordinary map levels always do. A
// level blast or tower floor does so only if the current event asks for it, so with no event
// service or no current event the answer is no.
bool Game::LevelTakesALife() const
{
    if (m_levelDetails.isInfiniteLevel || m_level->IsGuestBirdChallenge())
        return false;
    const int32_t mapId = m_level->GetMapId();
    if (mapId != kLevelBlastMapId && mapId != kChallengeTowerMapId)
        return true;
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event =
        events != nullptr ? events->GetCurrentEvent() : Engine::SharedPtr<EventProperties>();
    return event && event->LoseLifeOnFail();
}

void Game::RecordDecidedResult(bool _won)
{
    // Later calls change nothing, whatever result they pass: the first decision stands, and wins,
    // lives and event shares are not counted twice.
    if (m_resultDecided)
        return;
    m_resultDecided = true;
    // Kept for RecordLevelResult, which combines it with the progress made during the celebration.
    m_decidedProgress = 0;
    const int32_t stars = m_score->GetStars();
    const uint32_t score = m_score->GetScore();
    if (_won) {
        GameEndedState::RecordDecidedWin(this, *m_player);
        const int32_t mapId = m_level->GetMapId();
        if (MapProgress* map = m_player->GetWorldProgress().GetMapProgress(mapId)) {
            LevelProgress* level = map->GetLevelProgress(m_level->GetNumber());
            // Saturating addition holds a full counter at its maximum instead of wrapping it to
            // zero.
            level->numWins = SaveJson::AddSaturating(level->numWins, 1);
            level->winsThisRun = SaveJson::AddSaturating(level->winsThisRun, 1);
        }
        if (IsMapLevelResult())
            m_decidedProgress = RecordMapProgressWin();
        // The same rule that decides whether failing costs a life decides whether winning adds
        // one.
        if (LevelTakesALife())
            m_player->GetLivesInventory().AddLives(1);
    }
    // Outside the won branch, so an endless run is booked however it ended; one left before its
    // first shot is not recorded at all.
    if (m_levelMode == kModeEndless && m_firstShotFired)
        GameEndedState::RecordEndlessRun(this, *m_player);
    // A player may leave (or lose the device) during the celebration: what the level won
    // or cost is on disk before it plays.
    ProgressLogic::GetInstance().SavePlayer();
    const char* outcome = _won ? "won" : m_screen->IsQuitRequested() ? "quit" : "lost";
    char line[128];
    std::snprintf(line, sizeof(line), "level result decided: %s level=%u stars=%d score=%u", outcome,
                  unsigned(m_level->GetNumber()), int(stars), unsigned(score));
    Engine::LogInfo(line);
}

// Decides whether a win goes into the map's progress. Unlike LevelTakesALife it ignores the
// event's settings: a level blast or tower floor is never a map result, even when failing it costs
// a life.
bool Game::IsMapLevelResult() const
{
    const int32_t mapId = m_level->GetMapId();
    return mapId != kLevelBlastMapId && mapId != kChallengeTowerMapId && !m_levelDetails.isInfiniteLevel &&
           !m_level->IsGuestBirdChallenge();
}

// Needs both a bird that earns feathers and a high enough score. Without a character manager the
// bird counts as kind 0.
bool Game::IsFeatherEarned() const
{
    const int32_t birdKind = m_characterManager != nullptr ? m_characterManager->GetCharacterNumber() : 0;
    return BirdKinds::BirdEarnsFeathers(birdKind) && m_score->HasFeatherScore();
}

// Runs twice for a won map level, at the decision and at the level's end, each time with the score
// and stars of that moment. A result other than 0 means that progress improved.
uint32_t Game::RecordMapProgressWin()
{
    const int32_t birdKind = m_characterManager != nullptr ? m_characterManager->GetCharacterNumber() : 0;
    return ProgressLogic::GetInstance().LevelWon(*m_level, m_score->GetScore(), uint32_t(m_score->GetStars()), false,
                                                 birdKind, IsFeatherEarned());
}

void Game::RecordLevelResult(bool _won)
{
    const bool quit = m_screen->IsQuitRequested();
    const int32_t birdKind = m_characterManager != nullptr ? m_characterManager->GetCharacterNumber() : 0;
    const uint32_t score = m_score->GetScore();
    const int32_t stars = m_score->GetStars();
    const bool feather = IsFeatherEarned();
    int32_t progressImproved = 0;

    if (_won) {
        // Does nothing if the win was already decided; otherwise it books and saves it now, so no
        // path to the end can miss it.
        RecordDecidedResult(true);
        // The celebration's shots may have raised the score and stars since the win was
        // decided: the level keeps its best.
        uint32_t progress = m_decidedProgress;
        // Combined with OR because the second call compares with what the first one stored: if the
        // decision improved progress and the celebration added nothing, the level still counts as
        // improved.
        if (IsMapLevelResult())
            progress |= RecordMapProgressWin();
        progressImproved = progress != 0 ? 1 : 0;
        m_stats.SetStringStat(kTextStatResultScreen, Engine::String("summary_win_screen"));
    } else {
        m_stats.SetStringStat(kTextStatResultScreen,
                              Engine::String(quit ? "quit_level_screen" : "summary_lose_screen"));
    }

    m_stats.SetStringStat(kTextStatBirdName, BirdKinds::GetBirdKindName(birdKind));
    m_stats.SetStat(kStatStars, stars);
    m_stats.SetStat(kStatScore, int32_t(score));
    m_stats.SetStat(kStatBoardBubblesLeft, m_boardManager != nullptr ? m_boardManager->CountBubbles() : 0);
    m_stats.SetStat(kStatProgressImproved, progressImproved);
    m_stats.SetStat(GameStats::kFeatherEarned, feather ? 1 : 0);
    m_stats.SetStat(kStatAngerMeterCharged, IsAngerMeterCharged() ? 1 : 0);
    // Counted at the end of the level, so this is what the player has left after using boosts in
    // it.
    int32_t boostsHeld = 0;
    for (const int32_t boost : kBoostsCounted)
        boostsHeld += int32_t(m_player->GetPowerups().GetPowerupCount(boost));
    m_stats.SetStat(kStatBoostsHeld, boostsHeld);
    m_stats.SetStat(kStatSpecialBubblesLeft, m_boardManager != nullptr ? m_boardManager->CountSpecialBubbles() : 0);
    // Comes after the last statistic has been set, so the finished set is complete.
    m_stats.Finish();
    m_resultRecorded = true;
}

void Game::AddToStat(uint32_t _id, int32_t _delta) { m_stats.AddToStat(_id, _delta); }

void Game::PushPendingBoost(uint32_t _id) { s_pendingBoostIds.push_back(_id); }

// First in, first out: after pushing 5 and then 8, the calls give 5, 8, and then 0 with an error
// in the log.
uint32_t Game::PopPendingBoost() { return PopFront(s_pendingBoostIds, "pending boost"); }

void Game::PushTutorialGift(uint32_t _id) { s_tutorialGiftIds.push_back(_id); }

uint32_t Game::PopTutorialGift() { return PopFront(s_tutorialGiftIds, "tutorial gift"); }

} // namespace Kelvane::Fizzgrove
