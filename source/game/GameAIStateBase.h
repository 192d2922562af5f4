#pragma once
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "source/game/AILaunchBubble.h"
#include "source/game/GameState.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class ActorBucket;

// An opponent's turn between the player's shots: the launcher is locked (bit
// 2), the board keeps running as in play, and the turn goes through its
// phases: 1 wait for the board, 2 settle (at most 1500 ms), 3 white flash, 4
// launch (the subclass says when), 5 the thrown bubbles fly and convert their
// targets, 6 end (the subclass leaves the state). The state object is reused
// for every turn; it owns the bubbles of the running turn.
class GameAIStateBase : public GameState, public IBossLaunchBubbleCB {
public:
    static constexpr uint32_t kLauncherLock = 2;
    static constexpr uint32_t kSettleMs = 1500;

    GameAIStateBase() = default;
    ~GameAIStateBase() override;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 0; }

    // The cell's centre in pixels, from the level's board geometry with its rotation.
    Engine::Vec2 GetCellPosition(int32_t _cell) override;
    // Converts the target (and, for a kind-36 bubble with a modifier, its first ring).
    void OnBossLaunchBubble(int32_t _cell, const BubbleBase::BubbleType& _bubble) override;

    int32_t GetPhase() const { return m_phase; }
    const std::vector<AILaunchBubbleBase*>& GetLaunchBubbles() const { return m_launchBubbles; }

protected:
    virtual void OnEnterTurn(Game* /*_game*/) {}
    virtual void OnExitTurn(Game* /*_game*/) {}
    virtual void OnFlashDone(Game* /*_game*/) {}
    virtual void OnLaunchDone(Game* /*_game*/) {}
    // Each frame of phase 4; calls NextPhase when the launch may start.
    virtual void Launch() {}
    // The first frame of phase 6: leaves the state.
    virtual void EndTurn(Game* /*_game*/, uint32_t /*_dtMs*/) {}
    virtual uint32_t GetLaunchCount(Game* /*_game*/) { return 0; }
    virtual BubbleBase::BubbleType GetLaunchBubbleType(Game* /*_game*/) { return BubbleBase::kEmptyType; }
    // A new bubble the turn owns.
    virtual AILaunchBubbleBase* CreateLaunchBubble(IBossLaunchBubbleCB* _callback, ActorBucket* _bucket,
                                                   Engine::Node* _layer, const BubbleBase::BubbleType& _bubble,
                                                   const Engine::Vec2& _start, int32_t _targetCell, uint32_t _delay1,
                                                   uint32_t _delay2) = 0;

    void NextPhase();
    // The launcher and the background back to white.
    void TintBack(Game* _game);

    int32_t m_phase = 0;
    bool m_readyToLaunch = false;
    Game* m_game = nullptr;
    uint32_t m_phaseTime = 0;
    std::vector<AILaunchBubbleBase*> m_launchBubbles;
    Engine::CountUpValue m_flashFade;

private:
    void StartLaunch();
    void ConvertCell(int32_t _cell, const BubbleBase::BubbleType& _bubble, bool _spread);
    void DeleteLaunchBubbles();
};

} // namespace Kelvane::Fizzgrove
