#pragma once
#include "engine/Signals/Signal.h"
#include "source/game/base/PuzzleBoardBubble.h"
#include "source/game/base/Actor.h"
#include "source/game/base/PackBubbleSimulation.h"
#include "source/game/base/PackBubbleView.h"
#include "source/game/base/SquashState.h"

#include <optional>

namespace Kelvane::Fizzgrove {

// A bubble on the board: the board model's record of it and an actor with a
// view and a collider, so shots trace against the board and falling bubbles
// bounce off it. The board-bubble pool builds and recycles these; they never
// join an entity manager. The collider stays off until the board switches the
// bubble's physics on.
class ActorPackBubble : public Actor<IActorModel, PackBubbleView, PackBubbleSimulation>, public PuzzleBoardBubble {
public:
    using ReleasedSignal = Crosslane_Legacy::Signal1<ActorPackBubble*>;

    explicit ActorPackBubble(const BubbleType& _type);

    // Moves the view to the bubble's own body (not called for fixtures on the shared body).
    void Update(float _dtMs) override;
    void Collide(ICollideVisitor& _visitor) override;
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override;
    // Takes the simulation and switches its collider off.
    void SetSimulation(PhysicsWorld* _world, IActorSimulation* _simulation) override;

    // The board record's reset, and the actor's marks back to a fresh bubble off the board.
    void Reset() override;
    // Switches the collider on or off. On, a popped bubble that is not marked
    // collides with everything but the board; otherwise the saved filter applies.
    void SetPhysicsOn(bool _on);
    void SetPosition(const Engine::Vec2& _pixels, bool _force);
    // The collider's shape for the bubble's kind.
    void UpdateShape();
    void SetCollidable(bool _on);
    // Metres per second. A bubble whose physics is off, or popped, gets its collider on first.
    void SetVelocity(const Engine::Vec2& _velocity);
    // Metres per second; zero without a body.
    Engine::Vec2 GetVelocity() const;
    // The view shows the gauge.
    void UpdateStrengthArt();
    // Tells the released listeners (once: the signal starts empty again), clears
    // the mark and stops the collider.
    void ReturnToPool();
    void DestroySimulation();
    void ClearDisposed() { m_disposed = false; }
    // Pool bubbles never reach an entity manager: disposing only marks the
    // bubble (the board gives it back to the pool itself).
    void Dispose() override;
    // A shot comes to rest in the bubble: the disposed and popped marks go.
    void Revive();

    // Placed on the board: set by the board model when it places the bubble,
    // cleared when the bubble leaves the board. Pack events skip a bubble off the board.
    bool IsOnBoard() const { return m_onBoard; }
    void SetOnBoard(bool _onBoard) { m_onBoard = _onBoard; }
    bool GetMark() const { return m_mark; }
    void SetMark(bool _mark) { m_mark = _mark; }
    bool IsPhysicsOn() const { return m_physicsOn; }
    int32_t GetVariant() const { return m_variant; }
    void SetVariant(int32_t _variant) { m_variant = _variant; }
    bool IsFresh() const { return m_fresh; }
    void SetFresh(bool _fresh) { m_fresh = _fresh; }
    // A kind-65 bubble's direction, 1-6 as HexGrid names them.
    int32_t GetDirection() const { return m_direction; }
    void SetDirection(int32_t _direction) { m_direction = _direction; }
    // Fired by the player (a kind-9 shot that landed).
    bool IsPlayerTriggered() const { return m_playerTriggered; }
    void SetPlayerTriggered(bool _on) { m_playerTriggered = _on; }
    bool IsReshown() const { return m_reshown; }
    void SetReshown(bool _on) { m_reshown = _on; }
    PackBubbleView* GetPackBubbleView() const { return m_view; }
    // Emitted with the bubble when it goes back to the pool.
    ReleasedSignal& GetReleasedSignal() { return *m_released; }
    // Written by the pack's squash crawler during one squash.
    SquashState& GetSquashState() { return m_squash; }

private:
    std::optional<ReleasedSignal> m_released;
    bool m_mark = false;
    bool m_physicsOn = false;
    int32_t m_variant = 0;
    bool m_fresh = true;
    bool m_onBoard = false;
    int32_t m_direction = 0;
    bool m_playerTriggered = false;
    bool m_reshown = false;
    SquashState m_squash;
};

} // namespace Kelvane::Fizzgrove
