#pragma once
#include "engine/Signals/Signal.h"
#include "source/game/GameAIStateBase.h"

namespace Kelvane::Fizzgrove {

// The boss's turn on boss levels: the boss plays its throw (animation 15) after
// the flash, the buckets throw when its event 15 comes (or, logged, after
// kEventWaitMs without it), and the turn ends through the boss AI player.
class GameBossAIState final : public GameAIStateBase, public Crosslane_Legacy::SignalListener {
public:
    static constexpr uint32_t kEventWaitMs = 10000;

    int32_t GetId() const override { return 3; }

protected:
    void OnEnterTurn(Game* _game) override;
    void OnExitTurn(Game* _game) override;
    void OnFlashDone(Game* _game) override;
    void Launch() override;
    void EndTurn(Game* _game, uint32_t _dtMs) override;
    uint32_t GetLaunchCount(Game* _game) override;
    BubbleBase::BubbleType GetLaunchBubbleType(Game* _game) override;
    AILaunchBubbleBase* CreateLaunchBubble(IBossLaunchBubbleCB* _callback, ActorBucket* _bucket, Engine::Node* _layer,
                                           const BubbleBase::BubbleType& _bubble, const Engine::Vec2& _start,
                                           int32_t _targetCell, uint32_t _delay1, uint32_t _delay2) override;

private:
    void OnBossEvent(int32_t _event);

    Crosslane_Legacy::Signal<int32_t>* m_bossEvents = nullptr;
};

} // namespace Kelvane::Fizzgrove
