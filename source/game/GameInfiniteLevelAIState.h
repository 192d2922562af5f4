#pragma once
#include "source/game/GameAIStateBase.h"

namespace Kelvane::Fizzgrove {

// The opponent's turn on the endless level: its count and bubbles come from
// the endless-level mode; the buckets throw without waiting for their
// animations, and the turn returns to play while the player can still shoot,
// else to the end check.
class GameInfiniteLevelAIState final : public GameAIStateBase {
public:
    int32_t GetId() const override { return 4; }
    // max(progress / divisor, 1), whole, times the multiplier; a divisor of 0 counts as 1.
    static uint32_t LaunchCountFor(int32_t _progress, uint32_t _divisor, int32_t _multiplier);

protected:
    void OnExitTurn(Game* _game) override;
    void Launch() override { NextPhase(); }
    void EndTurn(Game* _game, uint32_t _dtMs) override;
    uint32_t GetLaunchCount(Game* _game) override;
    BubbleBase::BubbleType GetLaunchBubbleType(Game* _game) override;
    AILaunchBubbleBase* CreateLaunchBubble(IBossLaunchBubbleCB* _callback, ActorBucket* _bucket, Engine::Node* _layer,
                                           const BubbleBase::BubbleType& _bubble, const Engine::Vec2& _start,
                                           int32_t _targetCell, uint32_t _delay1, uint32_t _delay2) override;
};

} // namespace Kelvane::Fizzgrove
