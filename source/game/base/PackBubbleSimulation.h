#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/ActorSimulation.h"
#include "source/game/levelfile/BubbleBase.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class IPackColliderFactory;

// The collider of a board bubble: a kinematic body of its own, or on spinning
// levels fixtures on the board's shared body. Its shape follows the bubble's
// kind, and switching it off leaves it in place: an own body is disabled,
// fixtures get category and mask 0. The filter to restore is taken from the
// collider each time a new one is set.
class PackBubbleSimulation : public ActorSimulation {
public:
    // Collider shapes.
    static constexpr int32_t kShapeCircle = 1;
    static constexpr int32_t kShapeEmpty = 2;
    static constexpr int32_t kShapeTriangleUp = 5;
    static constexpr int32_t kShapeTriangleDown = 6;
    static constexpr int32_t kShapeCircleAlt = 13;
    // The mask of a collidable bubble: everything but board bubbles, triangle pieces and the shot core.
    static constexpr uint16_t kCollidableMask = 0xEFF5;

    // Builds a circle at the pixel position.
    PackBubbleSimulation(ActorPackBubble* _actor, b2World* _world, IPackColliderFactory* _factory,
                         const Engine::Vec2& _pixels);

    void SetBody(b2World* _world, b2Body* _body) override;
    void SetBodies(ColliderFixture* _fixtures, uint32_t _count) override;

    // Circle for most kinds; empty for kind 20, triangles for 21 and 22, the
    // second circle for 23-31. A new shape replaces the collider, keeping an own
    // body's motion, awake state and on or off state.
    void SetShapeForKind(const BubbleBase::BubbleType& _type);
    // Moves the collider; the same position again moves nothing unless forced.
    // Fixtures are made again at their new place with the saved filter.
    void SetPosition(const Engine::Vec2& _pixels, bool _force);
    // Metres per second; only for an own body that is not static.
    void SetLinearVelocity(const Engine::Vec2& _velocity);
    void SetActive(bool _on);
    void SetCollidable(bool _on);
    void RestoreFilter();

    int32_t GetShape() const { return m_shape; }
    const b2Filter& GetSavedFilter() const { return m_savedFilter; }

private:
    b2Body* BuildCollider(int32_t _shape, const Engine::Vec2& _pixels, ColliderFixture** _fixtures, int32_t* _count);
    // Takes what the factory built.
    void Take(b2Body* _body, ColliderFixture* _fixtures, int32_t _count);
    void SetFilters(const b2Filter& _filter);
    // The fixtures a filter change reaches: an own body's first, or every shared one.
    template <typename F>
    void ForEachFixture(F _change);

    b2Filter m_savedFilter;
    Engine::Vec2 m_position;
    IPackColliderFactory* m_factory;
    ActorPackBubble* m_actor;
    int32_t m_shape = kShapeCircle;
};

} // namespace Kelvane::Fizzgrove
