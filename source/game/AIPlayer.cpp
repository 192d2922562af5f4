/*
 * Turns player shots into boss turns: shots run the schedule's countdown down, its end sets the
 * busy flag and asks the level for a turn, and EndTurn clears the flag and loads the next
 * countdown.
 */
#include "source/game/AIPlayer.h"

#include "source/game/BossBehaviour.h"
#include "source/game/BubbleLogic.h"
#include "source/game/IAIPlayerCB.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kHurtAnimation = 14;

} // namespace

AIPlayer::AIPlayer(IAIPlayerCB* _callback, Cannon*, const std::string& _behaviourName, Engine::Node* _parent,
                   int32_t _background)
    : m_behaviour(new BossBehaviour(_behaviourName)), m_callback(_callback)
{
    m_character = new CharacterManager(_parent, this, CharacterManager::kBoss, _background);
}

AIPlayer::~AIPlayer()
{
    delete m_character;
    delete m_behaviour;
}

void AIPlayer::Update(uint32_t _dtMs)
{
    m_character->Update(_dtMs);
}

void AIPlayer::RemapColours(const BubbleLogic& _logic)
{
    m_behaviour->RemapColours(_logic.GetColourMap());
}

void AIPlayer::OnPlayerShot()
{
    if (m_busy || m_stopped)
        return;
    // The value before the decrement is tested, so a countdown of 3 lets two shots pass and asks
    // on the third.
    if (m_behaviour->shotsUntilTurn-- != 1)
        return;
    m_busy = true;
    m_callback->StartBossTurn();
}

void AIPlayer::PlayReaction(bool _won)
{
    if (_won)
        m_character->OnWon();
    else
        m_character->OnLost();
}

void AIPlayer::PlayHurtAnimation()
{
    PlayAnimation(kHurtAnimation);
}

void AIPlayer::PlayAnimation(int32_t _id)
{
    m_character->RequestAnimation(_id, 1);
}

Crosslane_Legacy::Signal<int32_t>& AIPlayer::GetAnimationEventChannel()
{
    return m_character->GetAnimationFinishedSignal();
}

void AIPlayer::EndTurn()
{
    // The flag and the schedule are settled before the callback, so the level already sees the
    // next turn's values.
    m_busy = false;
    m_behaviour->Advance();
    m_callback->OnAITurnFinished();
}

} // namespace Kelvane::Fizzgrove
