/*
 * Builds falling bubbles complete with physics body, view and model, and returns them without
 * storing them. The dropped, piece and event variants choose the values and collision mask, then
 * go through SpawnFallingBubble, which picks the body shape from the bubble's kind.
 * LaunchRemainingShot assembles its actor separately, since a shot is thrown with a direction and
 * speed and carries a trail.
 */
#include "source/game/actors/FallingBubbleSpawner.h"

#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/effects/ParticleEffectLibrary.h"

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

constexpr float kRadius = 29.0f;
// 1.2 times kRadius.
constexpr float kLargeRadius = 34.8f;
constexpr float kRightmostColumn = 639.0f;
constexpr float kDegrees60 = 1.0471976f;
constexpr uint32_t kFireTrailTexture = 0xDFF7EBD9;
// Fills the actor's delay argument, the one that takes _delayMs in SpawnFallingBubble.
constexpr float kShotTrailMs = 1000.0f;
constexpr float kShotReparentMs = 100.0f;

bool IsPig(int32_t _kind, int32_t _a, int32_t _b)
{
    return _kind == _a || _kind == _b;
}

} // namespace

FallingBubbleSpawner::FallingBubbleSpawner(IFallingBubbleBoard* _board, IFallingBubbleCollidedCB* _callback,
                                           GameSimulationLayer* _simulationLayer, Engine::Node* _layerB,
                                           Engine::Node* _layerA)
    : m_callback(_callback), m_simulationLayer(_simulationLayer), m_layerA(_layerA), m_layerB(_layerB), m_board(_board)
{
}

uint16_t FallingBubbleSpawner::MaskFor(int32_t _kind)
{
    // These kinds get the wide mask; SpawnEventBubble bypasses this choice for kind 50.
    return _kind == 32 || _kind == 50 || _kind == 66 ? kWideMask : kOrdinaryMask;
}

PuzzleBoardBubble* FallingBubbleSpawner::FreeCellUnder(const Vec2& _position) const
{
    if (m_board == nullptr)
        return nullptr;
    const IFallingBubbleBoard::Cell cell = m_board->WorldToGrid(_position);
    // Validity is tested first, so occupancy is asked only of cells on the board. Null therefore
    // means no board, a position off the board or an occupied cell.
    if (!m_board->IsValidCell(cell) || m_board->IsCellOccupied(cell))
        return nullptr;
    return m_board->GetBubbleAt(cell);
}

ActorFallingBubble* FallingBubbleSpawner::SpawnFallingBubble(const Vec2& _position, const Vec2& _impulseSource,
                                                             const FallingBubbleSpawnInfo& _info, int32_t _a,
                                                             int32_t _b, int32_t _c, const Vec2& _offset,
                                                             float _angle, float _delayMs, float _radius,
                                                             uint16_t _mask)
{
    // The offset moves the bubble and the impulse source alike, so the direction between them
    // stays the same.
    Vec2 p = _position + _offset;
    Vec2 q = _impulseSource + _offset;
    // Uses the position without the offset: the cell tracked is the one the bubble leaves, not the
    // one it is shifted to.
    PuzzleBoardBubble* tracked = FreeCellUnder(_position);
    BubbleBase::BubbleType type = _info.type;
    // Changed before anything reads the kind, so strength, shape, layer and view all treat the
    // bubble as kind 1. The mask was already chosen by the caller from the original kind.
    if (BubbleBase::ActsAsKind2(type))
        type.kind = 1;
    // Keeps the start between 0 and 639 and shifts the source by the same amount, so the impulse
    // direction survives. With p.x = -10 and q.x = 5, they become 0 and 15, still 15 apart. q must
    // change first, while p.x still holds the overshoot.
    if (p.x < 0.0f) {
        q.x -= p.x;
        p.x = 0.0f;
    } else if (p.x > kRightmostColumn) {
        q.x -= p.x - kRightmostColumn;
        p.x = kRightmostColumn;
    }
    auto* actor = new ActorFallingBubble(tracked, m_board, m_callback, type, p.x, p.y, _delayMs);
    // Kind 50 gets the opposite sign to the others, and 19 and 67 four times the usual strength.
    const float strength = type.kind == 50 ? -1.0f : IsPig(type.kind, 19, 67) ? 4.0f : 1.0f;
    PhysicsWorld* world = m_simulationLayer->GetPhysicsWorld();
    const uint16_t category = PhysicsWorld::kCategoryFalling;
    b2Body* body = nullptr;
    switch (type.kind) {
    case 19: case 67:
        body = world->CreateFallingCircle(actor, p, q, _mask, kLargeRadius, _angle, strength);
        break;
    case 32: case 66:
        body = world->CreateFallingBox(actor, p, category, Vec2(kLargeRadius, kLargeRadius), q, _mask, _angle,
                                       strength);
        break;
    // Smaller than the drawn radius passed in: 0.75 * 29 gives 21.75, and kind 50 below gets 0.65
    // * 29 = 18.85.
    case 35: case 39:
        body = world->CreateFallingCircle(actor, p, q, _mask, 0.75f * _radius, _angle, strength);
        break;
    case 50:
        body = world->CreateFallingCircle(actor, p, q, _mask, 0.65f * _radius, _angle, strength);
        break;
    case 21: case 22:
        body = world->CreateFallingTriangle(actor, p, type.kind == 22, q, _mask, _angle, strength);
        break;
    case 23: case 24:
        body = world->CreateFallingBox(actor, p, category, Vec2(2.0f * kRadius, kRadius), q, _mask, _angle, strength);
        break;
    // Same box as 23 and 24, 58 by 29, but tilted 60 degrees: 26 by minus, 27 by plus. Kinds 28
    // and 29 do the same with a box of 87 by 29.
    case 26: case 27:
        body = world->CreateFallingBox(actor, p, category, Vec2(2.0f * kRadius, kRadius), q, _mask,
                                       type.kind == 26 ? _angle - kDegrees60 : _angle + kDegrees60, strength);
        break;
    case 28: case 29:
        body = world->CreateFallingBox(actor, p, category, Vec2(3.0f * kRadius, kRadius), q, _mask,
                                       type.kind == 28 ? _angle - kDegrees60 : _angle + kDegrees60, strength);
        break;
    // The chevron takes no angle, so _angle has no effect on these kinds.
    case 30: case 31:
        body = world->CreateFallingChevron(actor, p, type.kind == 31, q, _mask, strength);
        break;
    default:
        body = world->CreateFallingCircle(actor, p, q, _mask, _radius, _angle, strength);
        break;
    }
    // A starting spin. Kind 50 gets one only when bit 2 of its mask is clear, so the mask passed
    // in decides this as well as collisions. The true wakes the body if it sleeps.
    if (IsPig(type.kind, 19, 67))
        body->ApplyTorque(250.0f, true);
    else if (type.kind == 50 && (_mask & 2) == 0)
        body->ApplyTorque(1000.0f, true);
    actor->SetSimulation(world, new ActorSimulation(world->GetB2World(), body));
    Engine::Node* layer = type.kind == 39 || type.kind == 3 ? m_layerA : m_layerB;
    // The view is given the original position, while the actor and body start from p, offset and
    // kept within the sides.
    actor->SetView(new FallingBubbleView(layer, type, false, nullptr, _info.variant, _position.x, _position.y, 0.0f));
    actor->SetModel(new FallingBubbleModel(_a, _b, _c));
    actor->SetStrength(_info.strength, _info.fullStrength);
    // Comes last, so this first update, with no time passing, finds the simulation, view, model
    // and strength in place.
    actor->Update(0.0f);
    return actor;
}

ActorFallingBubble* FallingBubbleSpawner::SpawnDropped(const Vec2& _position, const Vec2& _impulseSource,
                                                       const FallingBubbleSpawnInfo& _info, int32_t _a,
                                                       const Vec2& _offset, float _angle, float _delayMs)
{
    return SpawnFallingBubble(_position, _impulseSource, _info, _a, 0, 0, _offset, _angle, _delayMs, kRadius,
                              MaskFor(_info.type.kind));
}

ActorFallingBubble* FallingBubbleSpawner::SpawnPiece(const Vec2& _position, const Vec2& _impulseSource,
                                                     const FallingBubbleSpawnInfo& _info, int32_t _a, int32_t _b,
                                                     int32_t _c, const Vec2& _offset, float _angle, float _delayMs)
{
    return SpawnFallingBubble(_position, _impulseSource, _info, _a, _b, _c, _offset, _angle, _delayMs, kRadius,
                              MaskFor(_info.type.kind));
}

ActorFallingBubble* FallingBubbleSpawner::SpawnEventBubble(const Vec2& _position, const Vec2& _impulseSource,
                                                           const FallingBubbleSpawnInfo& _info, int32_t _a,
                                                           const Vec2& _offset, bool _ordinaryMask, float _angle,
                                                           float _delayMs)
{
    // Other kinds are refused, so callers must be ready for null.
    if (_info.type.kind != 50)
        return nullptr;
    // The caller picks the mask here, as MaskFor would give kind 50 the wide one each time.
    return SpawnFallingBubble(_position, _impulseSource, _info, _a, 0, 0, _offset, _angle, _delayMs, kRadius,
                              _ordinaryMask ? kOrdinaryMask : kWideMask);
}

ActorFallingBubble* FallingBubbleSpawner::LaunchRemainingShot(Engine::Node* _viewParent, const Vec2& _position,
                                                              const BubbleBase::BubbleType& _type,
                                                              int32_t _pointValue, const Vec2& _direction,
                                                              float _speed)
{
    // The position and type are used as given: no offset, no limit at the sides and no change to
    // kind 1.
    auto* actor = new ActorFallingBubble(FreeCellUnder(_position), m_board, m_callback, _type, _position.x,
                                         _position.y, kShotTrailMs);
    PhysicsWorld* world = m_simulationLayer->GetPhysicsWorld();
    b2Body* body = world->CreateThrownBubble(actor, _position, _direction, _speed, kRadius);
    actor->SetSimulation(world, new ActorSimulation(world->GetB2World(), body));
    Engine::ParticleEffectSet* trail = ParticleEffectLibrary::GetInstance()->CreateTrail(
        _position, kFireTrailTexture, ParticleEffectLibrary::eTrailFireLargeType);
    // The trail hangs on layer B from the start, while the bubble's view begins under _viewParent
    // and is due to join that layer after 100 ms. The view also receives the trail.
    m_layerB->AddChild(trail);
    auto* view = new FallingBubbleView(_viewParent, _type, false, trail, 0, _position.x, _position.y, 0.0f);
    view->ReparentAfter(m_layerB, kShotReparentMs);
    actor->SetView(view);
    actor->SetModel(new FallingBubbleModel(_pointValue, 0, 0));
    // Sets this actor apart from those made by SpawnFallingBubble, which leaves the flag alone.
    actor->SetLaunchedShot(true);
    return actor;
}

} // namespace Kelvane::Fizzgrove
