#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/IActorSimulation.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The default simulation: one body of the actor's own, or an array of
// fixtures on a shared body, never both. It destroys what it holds when given
// something new and when deleted: the body through its world, or exactly its
// own fixtures, leaving the shared body and the other fixtures on it.
class ActorSimulation : public IActorSimulation {
public:
    ActorSimulation(b2World* _world, b2Body* _body) : m_world(_world), m_body(_body) {}
    ~ActorSimulation() override { Release(); }
    ActorSimulation(const ActorSimulation&) = delete;
    ActorSimulation& operator=(const ActorSimulation&) = delete;

    b2Body* GetBody() override { return m_body; }
    void SetBody(b2World* _world, b2Body* _body) override;
    void SetBodies(ColliderFixture* _fixtures, uint32_t _count) override;

    // The position and angle of the body, or of the first fixture's body (metres, radians).
    b2Vec2 GetPosition() const;
    float GetAngle() const;
    // (0, 0) with a body of its own; otherwise the offset of fixture _index.
    Engine::Vec2 GetFixtureOffset(uint32_t _index) const;
    const ColliderFixture* GetFixtures() const { return m_fixtures; }
    uint32_t GetFixtureCount() const { return m_count; }

protected:
    const b2Body* PositionBody() const;
    void Release();

    b2World* m_world;
    b2Body* m_body;
    ColliderFixture* m_fixtures = nullptr;
    uint32_t m_count = 0;
};

} // namespace Kelvane::Fizzgrove
