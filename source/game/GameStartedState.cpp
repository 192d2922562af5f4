/*
 * Carries a level from its start to its first shot through phases 0 to 8, driven by Update.
 * OnEnter locks the launcher and the boost bar and connects to the information panel. Update then
 * waits for the board to rest, plays the panel chain, asks for tutorials and shows the power-ups
 * brought in. SetPhase does the work of entering a phase and passes over those with nothing to
 * show. Panels advance by signal: ShowPanel plays one, and its finished report reaches
 * OnPanelClosed, which shows the next. OnExit takes back the locks, nodes and board settings, so
 * changes to one need a match in the other.
 */
#include "source/game/GameStartedState.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Sequences/Sequence.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/audio/AudioManager.h"
#include "source/game/BucketRow.h"
#include "source/game/Characters/FlashPlayerNodeMysteryBox.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/LevelHud.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Indexed by objective, 0 to 5. Objective 1 gives panel 10, the same id as kTimedPanel.
constexpr int32_t kObjectivePanels[] = {6, 10, 7, 11, 9, 8};
// Indexed by bird number minus 2: bird 2 gives 18, bird 17 gives 22. The 31 entries are birds
// without a panel. LevelPanelFor tests the index against a literal 16, so a longer table needs
// that bound changed too.
constexpr int32_t kGuestBirdPanels[] = {18, 14, 19, 17, 31, 12, 31, 13, 31, 15, 31, 16, 31, 20, 21, 22};
// Where the chain goes from each id below 32 it names; others step to the next id.
constexpr int32_t kChain[] = {30, 0,  0,  30, 30, 30, 7,  9,  10, 8,  11, 12, 13, 14, 15, 16,
                              17, 18, 19, 20, 21, 22, 28, 30, 30, 30, 30, 30, 0,  30, 6,  0};
constexpr int32_t kTimedPanel = 10;
constexpr int32_t kIntroAnimation = 8;
constexpr int32_t kCardSound = 180;
// Each row still to scroll adds this share of the intro's top speed; endless levels keep one share.
constexpr float kIntroRowShare = 0.125f;
constexpr float kEndlessIntroProgress = 0.6f;

// Doubles as the bounds check for kChain: an accepted id is used directly as an index into its 32
// entries. Ids 3 to 5, 23 to 27 and 29 are refused and step by one, so 5 joins the chain at 6.
bool IsChained(int32_t _id)
{
    return (_id >= 0 && _id <= 2) || (_id >= 6 && _id <= 22) || _id == 28 || _id == 30 || _id == 31;
}

// Null when the level has no HUD, so callers test the result before they lock or unlock the bar.
GameBottomHudSection* BottomSection(Game* _game)
{
    LevelHud* hud = _game->GetHud();
    return hud != nullptr ? hud->GetBottomSection() : nullptr;
}

} // namespace

GameStartedState::GameStartedState() : m_sequence(std::make_unique<UIFramework::CeremonySequence>()) {}

// Defined here rather than in the header, where CeremonySequence is only declared: unique_ptr
// needs the complete type to delete it.
GameStartedState::~GameStartedState() = default;

// Endless wins over the guest bird, and the guest bird over the objective. Bird 6 gives index 4
// and so 31, bird 1 gives index -1 and also 31, and objective 6 is out of range and gives 0.
int32_t GameStartedState::LevelPanelFor(int32_t _objective, bool _endless, bool _guestBird, int32_t _birdId)
{
    if (_endless)
        return kEndlessPanel;
    if (_guestBird) {
        const int32_t index = _birdId - 2;
        return index >= 0 && index < 16 ? kGuestBirdPanels[index] : kNoBirdPanel;
    }
    return _objective >= 0 && _objective < 6 ? kObjectivePanels[_objective] : kNoPanel;
}

// Walks the chain from _closed and passes over intro cards that belong to other levels; a panel
// that is not an intro card is shown whatever the level. From 0 the walk goes 30, 6, 7, 9, 8, 10,
// 11, then 12 up to 22, then 28 and 0. With _levelPanel 9 the cards among 30, 6 and 7 are skipped
// and 9 is returned; closing 9 resumes at 8.
int32_t GameStartedState::NextPanel(int32_t _closed, int32_t _levelPanel)
{
    int32_t id = _closed;
    // The chain ends at 0 from every id; the bound only guards a broken table.
    for (int32_t step = 0; step < 64; ++step) {
        id = IsChained(id) ? kChain[id] : id + 1;
        if (id == kNoPanel)
            return kNoPanel;
        // These two are stepped through without being shown. After 22 comes 28, whose entry is 0,
        // so the chain ends there.
        if (id == 28 || id == kNoBirdPanel)
            continue;
        if (!GameInfoView::IsIntroCard(id) || id == _levelPanel)
            return id;
    }
    return kNoPanel;
}

// Update plays this for the first panel of the intro when that is a card, and tests for a negative
// result before playing.
int32_t GameStartedState::PanelSound(int32_t _panel)
{
    switch (_panel) {
    case 6: return 182;
    case 7: return 183;
    case 8: return 185;
    case 9: return 184;
    case 10: return 181;
    case 12: return 186;
    case 13: return 187;
    case 30: return 188;
    default: return _panel == 11 || (_panel >= 14 && _panel <= 22) ? kCardSound : -1;
    }
}

// Eight or more rows give full speed, 4 rows give 0.5 and 1 row gives 0.125. Endless levels ignore
// the row count.
float GameStartedState::IntroScrollProgress(int32_t _rowsLeft, bool _endless)
{
    if (_endless)
        return kEndlessIntroProgress;
    // Never below 0: a negative speed would carry the board away from its target for good.
    return std::clamp(float(_rowsLeft) * kIntroRowShare, 0.0f, 1.0f);
}

// The row that starts now is taken off before the speed is worked out. With 8 rows to scroll the
// first runs at 7 * 0.125 = 0.875, and the last runs at 0.
void GameStartedState::OnIntroScrollStarted(Game* _game)
{
    --m_rowsToScroll;
    _game->GetBoardManager()->SetIntroScrollSpeed(
        IntroScrollProgress(m_rowsToScroll, _game->GetLevelDetails().isInfiniteLevel));
}

void GameStartedState::OnEnter(Game* _game)
{
    m_game = _game;
    GameScreen* screen = _game->GetScreen();
    Hud::GetInstance().EnterScreen(screen);
    screen->SetQuitRequested(false);

    m_levelPanel = LevelPanelFor(_game->GetObjectiveType(), _game->GetLevelDetails().isInfiniteLevel,
                                 Game::IsPlayingWithGuestBird(),
                                 _game->GetCharacterManager()->GetCharacterNumber());
    _game->StartLevelMusic();
    _game->GetBoardManager()->SetIntroMode(true);
    _game->GetCannon()->AddLock(kLauncherLock);
    // No boost may be taken while the introduction runs.
    if (GameBottomHudSection* bar = BottomSection(_game))
        bar->Lock();

    // Progress left from an earlier entry has to go before SetPhase and the signal connection
    // below, since OnPanelClosed reads m_phase and m_panelsDone.
    m_boardReady = false;
    m_firstPanelPending = true;
    m_panelsDone = false;
    m_currentPanel = kNoPanel;
    m_introWaitMs = 0;
    m_panelWaitMs = 0;
    m_disconnectPending = false;
    m_phase = -1;
    SetPhase(_game, 0);
    _game->GetInfoView()->GetFinishedSignal().Connect({this, &GameStartedState::OnPanelFinished});

    const MapDescriptionLevelDetails& level = _game->GetLevelDetails();
    // The rows that do not fit in the visible height: 20 rows with a height of 12 leave 8. A level
    // shorter than the height gives 0, not a negative count.
    m_rowsToScroll = std::max(level.rows - level.puzzleHeight, 0);
    PuzzleBoardManager* board = _game->GetBoardManager();
    if (_game->IsTimedObjective())
        board->SetMaxIntroScrollSpeed();
    else
        board->SetIntroScrollSpeed(IntroScrollProgress(m_rowsToScroll, level.isInfiniteLevel));
}

// Works through m_game, so OnExit must call it before clearing that pointer. Once the pointer is
// null it does nothing.
void GameStartedState::DisconnectPanel()
{
    if (m_game != nullptr)
        m_game->GetInfoView()->GetFinishedSignal().Disconnect({this, &GameStartedState::OnPanelFinished});
}

// The checks run in order and each may raise m_phase for the next, so one call can go from 4 to 7
// when there is no gift and no box. Keep them as separate ifs: an else would leave the level in a
// phase with nothing to finish it.
void GameStartedState::SetPhase(Game* _game, int32_t _phase)
{
    m_phase = _phase;
    // A phase with nothing to show passes on at once.
    if (m_phase == 4) {
        EnterIntroAnimation(_game);
        if (!m_introNode)
            m_phase = 5;
    }
    // Runs even when no boost is pending, because it also removes the gift's node left over from
    // phase 4.
    if (m_phase == 5 && !EnterMysteryBox(_game))
        m_phase = 6;
    // Has to come before phase 7: it queues the win-streak boosts that ApplyQueuedPowerUps then
    // takes out.
    if (m_phase == 6 && !EnterWinStreakBox(_game))
        m_phase = 7;
    if (m_phase == 7) {
        // The queue drawn afresh, and its first bubble brought to the launcher.
        _game->RefillLauncher();
        _game->LoadNextBubble(false);
        ApplyQueuedPowerUps(_game);
    }
}

void GameStartedState::ShowPanel(Game* _game, int32_t _id)
{
    // Set before Play, which can report its end at once and come back here through OnPanelClosed
    // with the next id. Anything written after Play would overwrite the newer panel's values.
    m_currentPanel = _id;
    m_panelWaitMs = 0;
    GameInfoView* panel = _game->GetInfoView();
    if (GameInfoView::IsIntroCard(_id)) {
        panel->HideDim();
        _game->RefillLauncher();
    } else {
        panel->ShowDim();
    }
    // Beside the panel, gone with it: how many local events run doubles the points.
    const LocalEventService* localEvents = LocalEventService::Find();
    const uint32_t herald = localEvents != nullptr
                                ? LocalEventService::GetRunningCountIconId(uint32_t(localEvents->GetHeraldIconIds().size()))
                                : 0;
    if (herald != 0)
        panel->ShowDoublePoints(herald);
    // Last: a card without art reports its end at once, and the chain goes on from there.
    panel->Play(_id);
}

// Reports that arrive outside phase 2, or after the chain was given up on, are dropped, so a late
// panel cannot restart the chain.
void GameStartedState::OnPanelClosed(Game* _game, int32_t _closed)
{
    if (m_phase != 2 || m_panelsDone)
        return;
    if (_closed == kTimedPanel && _game->GetLevelMode() == Game::kModeTimed)
        _game->ShowStartTime();
    const int32_t next = NextPanel(_closed, m_levelPanel);
    if (next != kNoPanel) {
        ShowPanel(_game, next);
        return;
    }
    m_panelsDone = true;
    // This runs inside the panel's finished signal, so the listener is taken off later, at the end
    // of Update, and not while the signal is still calling it.
    m_disconnectPending = true;
}

// The board, actors and HUD move in every phase, before the phase's own step. The switch reads the
// phase once, so a phase entered here gets its first step in the next call.
void GameStartedState::Update(Game* _game, uint32_t _dtMs)
{
    _game->GetSimulationLayer()->Update(_dtMs);
    PuzzleBoardManager* board = _game->GetBoardManager();
    board->ScrollStep();
    // A board that is still held in phase 0 is not scrolling either, hence the test that scrolling
    // is enabled. Once set, the flag stays set until the next OnEnter.
    if (!m_boardReady && board->IsScrollEnabled() && !board->IsScrolling())
        m_boardReady = true;
    board->Update(_dtMs);
    _game->GetBucketRow()->Update(float(_dtMs));
    _game->UpdateActors(_dtMs);
    if (ArcadeTextView* text = _game->GetArcadeText())
        text->Update(_dtMs);
    if (LevelHud* hud = _game->GetHud())
        hud->Update(_dtMs);
    _game->UpdateParticles(_dtMs);

    switch (m_phase) {
    case 0:
        // Unsigned, so it is held at 0 instead of wrapping: 10 ms left and a 16 ms frame give 0.
        // OnEnter starts it at 0, which ends phase 0 in the first Update.
        m_introWaitMs = m_introWaitMs > _dtMs ? m_introWaitMs - _dtMs : 0;
        if (m_introWaitMs == 0) {
            // The board may scroll from now on: a tall level scrolls into view.
            board->SetScrollEnabled(true);
            SetPhase(_game, 1);
        }
        break;
    case 1:
        if (m_boardReady)
            SetPhase(_game, 2);
        break;
    case 2:
        if (m_firstPanelPending) {
            m_firstPanelPending = false;
            const int32_t first = NextPanel(kNoPanel, m_levelPanel);
            // A level panel off the chain (a guest bird with no panel) leaves nothing to wait for.
            if (first == kNoPanel) {
                m_panelsDone = true;
            } else {
                if (GameInfoView::IsIntroCard(first)) {
                    _game->SetScreenDarken(true, 0.0f);
                    if (const int32_t sound = PanelSound(first); sound >= 0)
                        AudioManager::GetInstance().PlaySound(sound);
                }
                ShowPanel(_game, first);
            }
        } else if (!m_panelsDone) {
            // ShowPanel resets this count, so the limit is for one panel and not for the whole
            // chain. Giving up leaves the signal connected until OnExit; m_panelsDone makes
            // OnPanelClosed ignore what still arrives.
            m_panelWaitMs += _dtMs;
            if (m_panelWaitMs >= kMaxPanelWaitMs) {
                Engine::LogError(("level " + std::to_string(_game->GetLevel()->GetNumber()) + ": intro panel " +
                                  std::to_string(m_currentPanel) + " did not report its end within " +
                                  std::to_string(kMaxPanelWaitMs) + " ms; the intro goes on")
                                     .c_str());
                m_panelsDone = true;
            }
        }
        if (m_panelsDone)
            SetPhase(_game, 3);
        break;
    case 3:
        // Asked again in each Update, because a call that shows a tutorial returns without setting
        // m_startTutorialsChecked. A power-up tutorial may also queue its gift here, which phase 4
        // then looks for.
        _game->CheckStartTutorials();
        if (_game->AreStartTutorialsChecked())
            SetPhase(_game, 4);
        break;
    case 4:
        m_sequence->Update(float(_dtMs) / 1000.0f);
        if (!m_sequence->IsPlaying())
            SetPhase(_game, 5);
        break;
    case 5:
        if (UpdateBox(_game, _dtMs, false))
            SetPhase(_game, 6);
        break;
    case 6:
        if (UpdateBox(_game, _dtMs, true)) {
            // Plays when a win-streak box was really shown. Without one, SetPhase goes past phase
            // 6 and this line is not reached.
            _game->GetCannonView()->PlayWinStreakEffect();
            SetPhase(_game, 7);
        }
        break;
    case 7:
        _game->GetCollectionAnimations()->Update(_dtMs);
        // The queued power-ups were applied on entering phase 7; play waits until nothing is in
        // flight any more.
        if (_game->GetCollectionAnimations()->GetInFlightCount() == 0)
            SetPhase(_game, 8);
        break;
    case 8:
        // Once a start: a scripted run times its shots from this line.
        Engine::LogInfo(("level " + std::to_string(_game->GetLevel()->GetNumber()) + ": ready for its first shot").c_str());
        _game->ChangeState(Game::kStatePlaying);
        break;
    default:
        break;
    }
    if (m_disconnectPending) {
        m_disconnectPending = false;
        DisconnectPanel();
    }
}

void GameStartedState::OnExit(Game* _game)
{
    // Comes first, while m_game is still set: a report arriving after the next line would hand
    // OnPanelClosed a null game.
    DisconnectPanel();
    m_game = nullptr;
    // The steps were built from raw node pointers, so they go before the nodes they move.
    m_sequence->Clear();
    RemoveIntroNode();
    if (m_box)
        m_box->RemoveFromParent();
    m_box = Engine::SharedPtr<FlashPlayerNodeMysteryBox>();
    m_boxFlown = false;
    // A level restarted from its information popup took the window's input away until play starts.
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(true);
    m_levelPanel = kNoPanel;
    _game->SetScreenDarken(false, 0.0f);
    _game->GetBoardManager()->SetIntroMode(false);
    _game->GetBoardManager()->SetNormalScrollSpeed();
    _game->GetCannon()->RemoveLock(kLauncherLock);
    if (GameBottomHudSection* bar = BottomSection(_game))
        bar->Unlock();
    // Play starts with the shots left readable (the timer, on timed levels, full).
    if (LevelHud* hud = _game->GetHud()) {
        hud->ResetShotsCounter(_game->GetShotsLeft());
        hud->SetShotsCounterVisible(true);
    }
    if (_game->IsObjectiveComplete())
        Engine::LogError(("level " + _game->GetLevelDetails().levelName +
                          ": the goal is met before any shot; the level is decided after the first shot")
                             .c_str());
    BucketRow* buckets = _game->GetBucketRow();
    buckets->MoveFrontsToForeground();
    buckets->Cue(kIntroAnimation);
    _game->GetFallingBubbles()->PlayAnimationOnRandomBubble(kIntroAnimation);
    if (BubbleGraphicsNode* forecast = _game->GetBoardManager()->GetForecastBubble())
        forecast->PlaySpecialAnimation(kIntroAnimation);
}

} // namespace Kelvane::Fizzgrove
