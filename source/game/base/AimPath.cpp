/*
 * Predicts a shot by casting one trace per straight stretch until it strikes something that does
 * not reflect, meets nothing, or uses up its pixel budget. Position, direction and length are kept
 * in screen pixels; they are converted to world units for the trace, and its hit points are
 * converted back. A reflecting hit supplies the start and direction of the next trace.
 */
#include "source/game/base/AimPath.h"

#include "source/game/base/GameHelper.h"
#include "source/game/base/ICannonViewCB.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/RayCast.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// A path wedged in a corner reflects without end; it stops after this many stretches.
constexpr size_t kMaxStretches = 64;

} // namespace

void AimPath::Build(PhysicsWorld& _world, ICannonViewCB& _board, const Engine::Vec2& _origin,
                    const Engine::Vec2& _direction, int32_t _kind, float _maxLength, int32_t _bounceBudget,
                    float _aimWidth)
{
    segments.clear();
    lastRayHit = false;
    farPoint = Engine::Vec2(0.0f, 0.0f);
    const bool rotating = _board.IsRotatingBoard();
    const bool boardMode = _board.GetTopRowIndicator() != 0;
    float remaining = _maxLength;
    int32_t bounces = _bounceBudget;
    Engine::Vec2 position = _origin;
    Engine::Vec2 direction = _direction;
    while (remaining > 0.0f && segments.size() < kMaxStretches) {
        const b2Vec2 start = _world.ScreenToWorld(position);
        const b2Vec2 along = _world.ScreenToWorldVector(direction);
        const std::unique_ptr<RayCast> ray = GameHelper::TraceShot(ToVec2(along), _world, ToVec2(start), _kind,
                                                                   rotating, boardMode, {nullptr}, _aimWidth);
        const RayCastResult& hit = ray->GetResult();
        innerHit = _world.WorldToScreen(ToB2(hit.innerHitPoint));
        lastRayHit = false;
        if (!ray->HasHit()) {
            segments.push_back({position, position + direction * remaining});
            return;
        }
        const Engine::Vec2 hitPoint = _world.WorldToScreen(ToB2(hit.hitPoint));
        const float length = position.Distance(hitPoint);
        // With 100 pixels left and a wall 130 away, the stretch stops at 100 and lastRayHit stays
        // false, though the wall's point is kept.
        if (length > remaining) {
            farPoint = hitPoint;
            segments.push_back({position, position + direction * remaining});
            return;
        }
        lastRayHit = true;
        segments.push_back({position, hitPoint});
        // The ceiling reflects only on a rotating board, as it does for the shot.
        if (!hit.reflects)
            return;
        remaining -= length;
        // The budget falls by one per reflection. With 1000 pixels, a budget of 1 and a wall at
        // 300, the 700 left are cut to 150, so the path covers at most 450.
        if (remaining > 0.0f && --bounces <= 0)
            remaining = std::min(remaining, kCutLength);
        const Engine::Vec2 reflected = _world.WorldToScreenVector(ToB2(hit.reflected));
        // A zero vector cannot be normalised, so the path ends at this hit.
        if (reflected.Length() <= 0.0f)
            return;
        position = hitPoint;
        direction = reflected.GetNormalised();
    }
}

float AimPath::GetLength() const
{
    float length = 0.0f;
    for (const AimSegment& segment : segments)
        length += segment.start.Distance(segment.end);
    return length;
}

} // namespace Kelvane::Fizzgrove
