#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/Box2DCompat.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// What a predicted shot path met: the record the shot actor keeps of a
// finished ray cast.
struct RayCastResult {
    enum eHitKind : int32_t {
        eHitKind_BoardPolygon = 0,
        eHitKind_Piece = 1,
        eHitKind_Bucket = 2,
        eHitKind_Wall = 3,
        eHitKind_Special = 4,
    };

    b2Fixture* hitFixture = nullptr;
    float hitFraction = 0.0f;
    float hitDistance = 0.0f;
    // The path goes on, along reflected, after this hit.
    bool reflects = false;
    int32_t hitKind = eHitKind_BoardPolygon;
    // Centre of the swept circle at contact.
    Engine::Vec2 hitPoint;
    Engine::Vec2 innerHitPoint;
    Engine::Vec2 contactPoint;
    Engine::Vec2 normal;
    Engine::Vec2 reflected;
};

// The Box2D ray-cast callback of the aim prediction: where a circle the size of
// the shot, moving from origin along direction, first touches a board piece, a
// bucket, the ceiling or a wall. One object serves the three parallel rays of
// one stretch, so the nearest hit over all three wins (equal distances keep the
// first). Distances are in metres along the ray.
class RayCast : public b2RayCastCallback {
public:
    RayCast(const Engine::Vec2& _origin, const Engine::Vec2& _direction, bool _boostShot, bool _useInnerForSpecial,
            bool _passSpecial, float _radius, float _innerRadius);

    // The fixture is never reported (the caller passes null and the shot's own).
    void Ignore(b2Fixture* _fixture) { m_handled.push_back(_fixture); }
    float ReportFixture(b2Fixture* _fixture, const b2Vec2& _point, const b2Vec2& _normal, float _fraction) override;

    bool HasHit() const { return m_hasHit; }
    const RayCastResult& GetResult() const { return m_result; }
    const Engine::Vec2& GetOrigin() const { return m_origin; }
    const Engine::Vec2& GetDirection() const { return m_direction; }

private:
    bool IsHandled(b2Fixture* _fixture) const;
    // The nearest rule: no hit yet, or nearer than the one taken.
    bool IsNearer(float _distance) const { return !m_hasHit || _distance < m_bestDistance; }
    void Take(b2Fixture* _fixture, float _fraction, float _distance, const Engine::Vec2& _normal);
    void ReportPolygon(b2Fixture* _fixture, uint16_t _category, float _fraction);
    void ReportCircle(b2Fixture* _fixture, uint16_t _category, float _fraction);
    void ReportWall(b2Fixture* _fixture, const b2Vec2& _normal, float _fraction);

    float m_radius;
    float m_innerRadius;
    float m_clipFraction = 1.0f;
    float m_bestDistance = 0.0f;
    bool m_boostShot;
    bool m_hasHit = false;
    bool m_useInnerForSpecial;
    bool m_passSpecial;
    Engine::Vec2 m_origin;
    Engine::Vec2 m_direction;
    RayCastResult m_result;
    std::vector<b2Fixture*> m_handled;
};

} // namespace Kelvane::Fizzgrove
