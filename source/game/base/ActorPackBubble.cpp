/*
 * Ties a board bubble's record to its collider and view, and resets it for reuse by the pool. The
 * simulation and view may both be missing, and the methods that need them check first. m_physicsOn
 * holds the last state given to SetPhysicsOn; SetVelocity can start the collider without changing
 * it, so the two can differ until ReturnToPool stops the collider outright.
 */
#include "source/game/base/ActorPackBubble.h"

namespace Kelvane::Fizzgrove {

ActorPackBubble::ActorPackBubble(const BubbleType& _type)
    : PuzzleBoardBubble(Engine::Vec2(0.0f, 0.0f), PositionTemplate<short>())
{
    SetType(_type);
    // GetReleasedSignal dereferences the optional, so it must hold a signal from construction on.
    m_released.emplace();
}

void ActorPackBubble::Update(float /*_dtMs*/)
{
    if (m_simulation && m_simulation->GetBody() && m_view)
        m_view->SetPosition(m_world->WorldToScreen(m_simulation->GetBody()->GetPosition()));
}

void ActorPackBubble::Collide(ICollideVisitor& _visitor)
{
    _visitor.OnCollide(this);
}

bool ActorPackBubble::ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits,
                                    const b2Vec2* _point, const b2Vec2* _normal)
{
    return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
}

void ActorPackBubble::SetSimulation(PhysicsWorld* _world, IActorSimulation* _simulation)
{
    Actor::SetSimulation(_world, _simulation);
    if (m_simulation)
        m_simulation->SetActive(false);
}

void ActorPackBubble::Reset()
{
    PuzzleBoardBubble::Reset();
    m_fresh = true;
    m_variant = 0;
    m_mark = false;
    m_onBoard = false;
    m_direction = 0;
    m_playerTriggered = false;
    m_reshown = false;
}

void ActorPackBubble::Dispose()
{
    if (m_disposed)
        return;
    // Set before the signal goes out, so a listener that disposes the bubble again ends at the
    // check above.
    m_disposed = true;
    m_disposedSignal.Emit(this);
}

void ActorPackBubble::Revive()
{
    m_disposed = false;
    m_popped = false;
}

void ActorPackBubble::SetPhysicsOn(bool _on)
{
    // The collider is switched only on a change, but the filter below is chosen on each call with
    // physics on. Calling again with true therefore picks up a changed popped state or mark.
    if (_on != m_physicsOn) {
        m_physicsOn = _on;
        if (m_simulation)
            m_simulation->SetActive(_on);
    }
    if (!m_physicsOn || !m_simulation)
        return;
    if (m_popped && !m_mark)
        m_simulation->SetCollidable(true);
    else
        m_simulation->RestoreFilter();
}

void ActorPackBubble::SetPosition(const Engine::Vec2& _pixels, bool _force)
{
    if (m_simulation)
        m_simulation->SetPosition(_pixels, _force);
}

void ActorPackBubble::UpdateShape()
{
    if (m_simulation)
        m_simulation->SetShapeForKind(m_type);
}

void ActorPackBubble::SetCollidable(bool _on)
{
    if (m_simulation)
        m_simulation->SetCollidable(_on);
}

void ActorPackBubble::SetVelocity(const Engine::Vec2& _velocity)
{
    if (!m_simulation)
        return;
    if (!m_physicsOn || m_popped) {
        m_simulation->SetActive(true);
        m_simulation->SetCollidable(m_popped);
    }
    m_simulation->SetLinearVelocity(_velocity);
}

Engine::Vec2 ActorPackBubble::GetVelocity() const
{
    if (!m_simulation || !m_simulation->GetBody())
        return Engine::Vec2(0.0f, 0.0f);
    const b2Vec2 velocity = m_simulation->GetBody()->GetLinearVelocity();
    return Engine::Vec2(velocity.x, velocity.y);
}

void ActorPackBubble::UpdateStrengthArt()
{
    if (m_view)
        m_view->SetStrength(m_level, m_maxLevel);
}

void ActorPackBubble::ReturnToPool()
{
    // Listeners run before the clearing below, so they still see the mark and the board flag of
    // this use.
    m_released->Emit(this);
    // A fresh signal in place: no listener of this use reaches the next one.
    m_released.emplace();
    m_mark = false;
    m_onBoard = false;
    SetPhysicsOn(false);
    if (m_simulation) {
        m_simulation->SetLinearVelocity(Engine::Vec2(0.0f, 0.0f));
        // Needed besides SetPhysicsOn(false), which sees no change when SetVelocity alone had
        // started the collider.
        m_simulation->SetActive(false);
    }
    if (m_view)
        m_view->ResetOffset();
}

void ActorPackBubble::DestroySimulation()
{
    // Clearing the pointer keeps the base destructor from deleting the simulation twice.
    delete m_simulation;
    m_simulation = nullptr;
    m_world = nullptr;
}

} // namespace Kelvane::Fizzgrove
