#include "source/game/base/AimPath.h"

#include "source/game/base/GameHelper.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/RayCast.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// A path wedged in a corner reflects without end; it stops after this many stretches.
constexpr size_t kMaxStretches = 64;

} // namespace

void AimPath::Build(PhysicsWorld& _world, const Engine::Vec2& _origin, const Engine::Vec2& _direction, int32_t _kind,
                    float _maxLength, int32_t _bounceBudget, float _aimWidth)
{
    segments.clear();
    lastRayHit = false;
    float remaining = _maxLength;
    int32_t bounces = 0;
    Engine::Vec2 position = _origin;
    Engine::Vec2 direction = _direction;
    while (remaining > 0.0f && segments.size() < kMaxStretches) {
        const b2Vec2 start = _world.ScreenToWorld(position);
        const b2Vec2 along = _world.ScreenToWorldVector(direction);
        const std::unique_ptr<RayCast> ray
            = GameHelper::TraceShot(ToVec2(along), _world, ToVec2(start), _kind, false, true, {nullptr}, _aimWidth);
        if (!ray->HasHit()) {
            segments.push_back({position, position + direction * remaining});
            return;
        }
        const RayCastResult& hit = ray->GetResult();
        const Engine::Vec2 hitPoint = _world.WorldToScreen(ToB2(hit.hitPoint));
        boardPoint = hitPoint;
        innerHit = _world.WorldToScreen(ToB2(hit.innerHitPoint));
        const float length = position.Distance(hitPoint);
        if (length >= remaining) {
            segments.push_back({position, position + direction * remaining});
            return;
        }
        segments.push_back({position, hitPoint});
        if (!hit.reflects) {
            lastRayHit = true;
            return;
        }
        remaining -= length;
        if (++bounces >= _bounceBudget)
            remaining = std::min(remaining, kCutLength);
        position = hitPoint;
        direction = _world.WorldToScreenVector(ToB2(hit.reflected)).GetNormalised();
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
