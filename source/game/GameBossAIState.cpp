/*
 * Fills in the steps of an AI turn for the boss. Entering subscribes to the boss's animation
 * events, the end of the flash starts the throw, and the throw's event raises a flag that Launch
 * checks before moving to the next phase. The launch count and bubble type come from the boss's
 * behaviour, with empty answers when there is no boss.
 */
#include "source/game/GameBossAIState.h"

#include "engine/Core/Log.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/Game.h"
#include "source/game/hud/LevelHud.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kBossIdle = 0;
constexpr int32_t kBossThrow = 15;

} // namespace

// Entered on a level without a boss, the turn throws nothing and ends.
void GameBossAIState::OnEnterTurn(Game* _game)
{
    if (_game->GetAIPlayer() == nullptr)
        return;
    // The channel's address is kept so that OnExitTurn disconnects from the very channel that was
    // connected here.
    m_bossEvents = &_game->GetAIPlayer()->GetAnimationEventChannel();
    m_bossEvents->Connect({this, &GameBossAIState::OnBossEvent});
}

void GameBossAIState::OnExitTurn(Game* _game)
{
    if (m_bossEvents != nullptr) {
        m_bossEvents->Disconnect({this, &GameBossAIState::OnBossEvent});
        m_bossEvents = nullptr;
    }
    if (_game->GetAIPlayer() == nullptr)
        return;
    if (_game->GetHud() != nullptr)
        _game->GetHud()->SetBossMeterShots(int32_t(_game->GetAIPlayer()->GetBehaviour().playerShotsBeforeTurn.current));
    _game->GetAIPlayer()->PlayAnimation(kBossIdle);
}

void GameBossAIState::OnBossEvent(int32_t _event)
{
    // Only the flag is raised inside the callback; the phase itself changes in Launch.
    if (_event == kBossThrow)
        m_readyToLaunch = true;
}

void GameBossAIState::OnFlashDone(Game* _game)
{
    if (_game->GetAIPlayer() != nullptr)
        _game->GetAIPlayer()->PlayAnimation(kBossThrow);
}

void GameBossAIState::Launch()
{
    // Without a boss no event could come, so the phase moves on at once. With one, a phase time of
    // 9999 still waits and 10000 goes on.
    if (m_readyToLaunch || m_game->GetAIPlayer() == nullptr) {
        NextPhase();
    } else if (m_phaseTime >= kEventWaitMs) {
        // A throw that never reports would hold the turn for ever.
        Engine::LogError("boss turn: the boss's event 15 never came; the buckets throw without it");
        NextPhase();
    }
}

void GameBossAIState::EndTurn(Game* _game, uint32_t)
{
    // With a boss its own EndTurn closes the turn; otherwise the game is told directly, so a turn
    // without a boss still finishes.
    if (_game->GetAIPlayer() != nullptr)
        _game->GetAIPlayer()->EndTurn();
    else
        _game->OnAITurnFinished();
    TintBack(_game);
}

uint32_t GameBossAIState::GetLaunchCount(Game* _game)
{
    return _game->GetAIPlayer() != nullptr ? _game->GetAIPlayer()->GetBehaviour().numberShotsFired.current : 0;
}

BubbleBase::BubbleType GameBossAIState::GetLaunchBubbleType(Game* _game)
{
    return _game->GetAIPlayer() != nullptr ? _game->GetAIPlayer()->GetBehaviour().possibleBubbleTypes.current
                                           : BubbleBase::kEmptyType;
}

AILaunchBubbleBase* GameBossAIState::CreateLaunchBubble(IBossLaunchBubbleCB* _callback, ActorBucket* _bucket,
                                                        Engine::Node* _layer, const BubbleBase::BubbleType& _bubble,
                                                        const Engine::Vec2& _start, int32_t _targetCell,
                                                        uint32_t _delay1, uint32_t _delay2)
{
    // No pointer to the new bubble is kept here, so it is in the caller's hands from now on.
    return new BossLaunchBubble(_callback, _bucket, _layer, _bubble, _start, _targetCell, _delay1, _delay2);
}

} // namespace Kelvane::Fizzgrove
