/*
 * Carries the game from the moment of losing to the ended state. Entering freezes the controls and
 * the cannon, starts the loss reactions and records the result; waiting then begins at once, or
 * after the herald on a wanted-pig level. While waiting, a signal handler sets a flag, and the
 * per-frame update leaves for the ended state once the flag is set or time runs out. m_waiting
 * stands for the signal connection, so connecting and disconnecting stay paired however the state
 * is left.
 */
#include "source/game/GameLostState.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BucketRow.h"
#include "source/game/Game.h"
#include "source/game/GameEndedState.h"
#include "source/game/GameScreen.h"
#include "source/game/GameStateTable.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kLostAnimation = 7;
constexpr int32_t kLostMusic = 3;
constexpr uint32_t kCannonViewFadeMs = 100;
} // namespace

void GameLostState::OnEnter(Game* _game)
{
    // Left over from an earlier entry, a set finished flag would end the new wait on its first
    // frame.
    m_waiting = false;
    m_charactersFinished = false;
    m_waitedMs = 0;

    _game->GetHud()->DisableControls();
    if (_game->IsBossObjective() && _game->GetAIPlayer() != nullptr)
        _game->GetAIPlayer()->m_stopped = true;
    _game->GetCannon()->AddLock(kLauncherLock);
    _game->GetBucketRow()->Cue(kLostAnimation);
    _game->GetFallingBubbles()->PlayAnimationOnRandomBubble(kLostAnimation);
    if (_game->IsRotatingBoard()) {
        if (BubbleGraphicsNode* centre = _game->GetBoardManager()->GetForecastBubble())
            centre->PlaySpecialAnimation(kLostAnimation);
    }
    AudioManager::GetInstance().PlayMusic(kLostMusic);
    _game->GetCannonView()->SetMode(0, true, kCannonViewFadeMs, 0);
    _game->GetCharacterManager()->SetSpawnerEnabled(false);

    const MapDescriptionLevel* level = _game->GetLevel();
    // A level the player quits is reported as lost too, with this flag telling the two apart.
    const bool quit = _game->GetScreen()->IsQuitRequested();
    ProgressLogic::GetInstance().LevelLost(level->GetMapId(), level->GetNumber(), quit);
    _game->RecordDecidedResult(false);
    // Until StartWaiting runs, by either path, Update keeps the display moving but counts no time.
    if (Game::IsWantedPigLevel())
        RecordWantedPigEscape(_game); // waits for the escaping pig first
    else
        StartWaiting(_game);
}

// A missing event or save data skips its own step, yet the herald is still asked for, because its
// callback is what starts the wait.
void GameLostState::RecordWantedPigEscape(Game* _game)
{
    EventService* events = EventService::Find();
    if (EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr) {
        saves->RecordWantedPigEscapedLevel();
        saves->SetNumberOfEscapes(SaveJson::AddSaturating(saves->GetNumberOfEscapes(), 1));
    }
    // The pig hides again, in a level of its escape window, and the profile keeps where.
    if (auto* wanted = GetCurrentEventAs<EventWantedPigsProperties>("Wanted_Pigs")) {
        wanted->SetEscaped(true);
        wanted->ReloadFromSaveData();
        wanted->OnWantedPigsActivated();
    }
    ClientSideAnalytics::GetInstance().WantedPigEscaped(int32_t(_game->GetLevel()->GetNumber()));
    // The callback holds plain pointers to this state and the game, so both must outlive the
    // herald.
    _game->ShowWantedPigEscapedHerald([this, _game] { StartWaiting(_game); });
}

void GameLostState::StartWaiting(Game* _game)
{
    // Connecting before the mood is set means a finish reported during SetResultMood is caught as
    // well.
    if (!m_waiting)
        _game->GetCharacterManager()->GetAnimationFinishedSignal().Connect({this, &GameLostState::OnCharactersFinished});
    m_waiting = true;
    _game->SetResultMood(false);
}

void GameLostState::StopWaiting(Game* _game)
{
    if (m_waiting)
        _game->GetCharacterManager()->GetAnimationFinishedSignal().Disconnect(
            {this, &GameLostState::OnCharactersFinished});
    m_waiting = false;
}

// The change of state is left to Update, so the signal is not disconnected from within its own
// call.
void GameLostState::OnCharactersFinished(int32_t)
{
    m_charactersFinished = true;
}

void GameLostState::Update(Game* _game, uint32_t _dtMs)
{
    _game->GetBoardManager()->Update(_dtMs);
    _game->GetBucketRow()->Update(float(_dtMs));
    // The HUD and the floating scores keep moving while the characters react.
    _game->GetHud()->Update(_dtMs);
    if (ScoreAnimationList* scores = _game->GetScoreAnimations())
        scores->Update(_dtMs);
    _game->GetArcadeText()->Update(_dtMs);

    if (!m_waiting)
        return;
    // Time runs from StartWaiting. With 16 ms frames the 625th brings the total to 10000, which is
    // no longer below the limit, and the wait ends.
    m_waitedMs += _dtMs;
    if (!m_charactersFinished) {
        if (m_waitedMs < kMaxWaitMs)
            return;
        Engine::LogError(("level " + std::to_string(_game->GetLevel()->GetNumber()) +
                          ": the characters did not report the end of their reaction to the loss within " +
                          std::to_string(kMaxWaitMs) + " ms; the level ends")
                             .c_str());
    }
    StopWaiting(_game);
    _game->ChangeState(Game::kStateEnded);
}

void GameLostState::OnExit(Game* _game)
{
    // Does nothing after a normal finish, where Update has already disconnected; it matters when
    // the state is left early.
    StopWaiting(_game);
    if (auto* ended = dynamic_cast<GameEndedState*>(_game->GetStateTable()->Get(Game::kStateEnded)))
        ended->SetEndlessLevel(_game->GetLevelMode() == Game::kModeEndless);
}

} // namespace Kelvane::Fizzgrove
