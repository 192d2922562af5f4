#pragma once
#include "source/common/PositionTemplate.h"
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"
#include "source/game/levelfile/BubbleBase.h"
#include "source/game/actors/FallingBubbleView.h"
#include "source/game/actors/IFallingBubbleBoard.h"
#include "source/game/actors/IFallingBubbleCollidedCB.h"

#include <cstdint>

namespace Kelvane::Engine {
class FlashPlayerNode;
}

namespace Kelvane::Fizzgrove {

class PuzzleBoardBubble;

// A bubble or piece that left the board and falls under physics (actor kind 1):
// dropped, thrown out of a popped bubble, split off, or fired at the end of a
// won level. It ends in a collecting bucket, breaks a while after touching
// something (its end timer), fades, or leaves the screen at the bottom, and
// reports each to the game. While over the board it stays registered with the
// cell object under it, so board impacts can push it.
class ActorFallingBubble : public Actor<FallingBubbleModel, FallingBubbleView, ActorSimulation>, public BubbleBase {
public:
    // Bubbles below this screen y have left.
    static constexpr float kLeaveY = 1500.0f;
    static constexpr int32_t kFruitBombKind = 36;

    // Pigs of kinds 19 and 67 start a 1000 ms end timer at once.
    ActorFallingBubble(PuzzleBoardBubble* _trackedCell, IFallingBubbleBoard* _board,
                       IFallingBubbleCollidedCB* _callback, const BubbleType& _type, float _x, float _y,
                       float _delayMs);
    ~ActorFallingBubble() override;

    // Reports a removal to the board first when the bubble left or scored. A
    // bubble disposed before it joins a manager (at its first update, inside
    // the spawner) is disposed when it joins.
    void Dispose() override;
    void SetDisposer(IEntityDisposer* _disposer) override;
    // Kinds 3 and 10 report the end of their art's timeline.
    void SetView(IActorView* _view) override;
    void Update(float _dtMs) override;
    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(this); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
    }

    void OnCollide(ActorPegDragon* _dragon) override;
    void OnCollide(ActorBucket* _bucket) override;
    void OnCollide(ActorBucketBorder* _border) override;
    bool ShouldCollide(ActorFallingBubble* _other, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) override;

    // Starts the breaking end timer by the piece state of the flags: stone 250 ms
    // with its sound, wood 100 ms with its sound, glass at once; other bubbles
    // 250 ms, only when _always.
    void Shatter(bool _always);
    // The end timer fades the bubble out.
    void StartFade(uint32_t _durationMs);
    void IgnoreFallingBubbles() { m_ignoreFallingBubbles = true; }
    // Disposed without a removal report.
    void DisposeSilently();
    // Category 4; the first fixture's mask loses the bits.
    void ClearCollisionMaskBits(uint16_t _bits);
    // Fruit bombs only: (re)starts the countdown; _hit shows the hit art.
    void ArmBomb(bool _hit);
    void DisposeIfBomb();
    bool IsFruitBomb() const { return m_type.kind == kFruitBombKind; }
    Engine::Vec2 GetVisualPosition() const;
    // The cell under the visual, and the visual's offset from a cell's centre.
    IFallingBubbleBoard::Cell GetCell() const;
    Engine::Vec2 GetOffsetFromCell(IFallingBubbleBoard::Cell _cell) const;
    bool HasPigAnimationGroup(int32_t _group) const;
    void SetStrength(float _strength, float _fullStrength);

    void SetLaunchedShot(bool _on) { m_isLaunchedShot = _on; }
    bool IsLaunchedShot() const { return m_isLaunchedShot; }
    bool IsBombArmed() const { return m_bombArmed; }
    bool IsTimerRunning() const { return m_timerRunning; }
    bool IsDelayExpired() const { return m_delayExpired; }
    ActorBucket* GetLastBucket() const { return m_lastBucket; }
    PuzzleBoardBubble* GetTrackedCell() const { return m_trackedCell; }
    FallingBubbleView* GetFallingView() const { return m_view; }

private:
    void OnEffectTimelineFinished();
    void StartTimer(uint32_t _durationMs, bool _fade);
    void Track(PuzzleBoardBubble* _cell);
    void Untrack();
    // Pigs of kinds 32 and 66 right themselves when resting over an empty cell.
    void SelfRight(b2Body* _body, float _angle, const b2Vec2& _velocity);

    IFallingBubbleCollidedCB* m_callback;
    ActorBucket* m_lastBucket = nullptr;
    IFallingBubbleBoard* m_board;
    PuzzleBoardBubble* m_trackedCell = nullptr;
    Engine::FlashPlayerNode* m_watchedTimeline = nullptr;
    float m_delayMs;
    uint32_t m_timerElapsedMs = 0;
    uint32_t m_timerDurationMs = 0;
    float m_lastAbsAngle = 0.0f;
    float m_accumulatedTurn = 0.0f;
    bool m_delayExpired = false;
    bool m_isLaunchedShot = false;
    bool m_bombArmed = false;
    bool m_reportRemoval = false;
    bool m_removalSuppressed = false;
    bool m_timerRunning = false;
    bool m_fullTurnAwarded = false;
    bool m_fadeOnTimer = false;
    bool m_ignoreFallingBubbles = false;
    bool m_disposeRequested = false;
};

} // namespace Kelvane::Fizzgrove
