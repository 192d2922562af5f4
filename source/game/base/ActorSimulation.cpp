/*
 * Holds an actor's collider in one of two forms and answers position queries from whichever is
 * set. Both setters call Release first, so the old collider is destroyed before the new one is
 * stored.
 */
#include "source/game/base/ActorSimulation.h"

#include "engine/Core/Assert.h"

namespace Kelvane::Fizzgrove {

void ActorSimulation::SetBody(b2World* _world, b2Body* _body)
{
    Release();
    m_world = _world;
    m_body = _body;
}

// Takes over the array, which must come from new[] because Release frees it with delete[].
void ActorSimulation::SetBodies(ColliderFixture* _fixtures, uint32_t _count)
{
    Release();
    m_world = nullptr;
    m_body = nullptr;
    m_fixtures = _fixtures;
    m_count = _count;
}

const b2Body* ActorSimulation::PositionBody() const
{
    if (m_body)
        return m_body;
    // With neither a body nor fixtures there is no position to give, so callers must set one
    // first.
    KELVANE_ASSERT(m_count > 0, "Game/ActorSimulation");
    return m_fixtures[0].fixture->GetBody();
}

b2Vec2 ActorSimulation::GetPosition() const
{
    return PositionBody()->GetPosition();
}

float ActorSimulation::GetAngle() const
{
    return PositionBody()->GetAngle();
}

Engine::Vec2 ActorSimulation::GetFixtureOffset(uint32_t _index) const
{
    if (m_body)
        return Engine::Vec2(0.0f, 0.0f);
    KELVANE_ASSERT(_index < m_count, "Game/ActorSimulation");
    return m_fixtures[_index].offset;
}

void ActorSimulation::Release()
{
    if (m_body) {
        m_world->DestroyBody(m_body);
        m_body = nullptr;
        return;
    }
    if (!m_fixtures)
        return;
    for (uint32_t i = 0; i < m_count; ++i) {
        // Each fixture is destroyed through the body it sits on, which stays alive.
        m_fixtures[i].fixture->GetBody()->DestroyFixture(m_fixtures[i].fixture);
        m_fixtures[i].fixture = nullptr;
    }
    delete[] m_fixtures;
    m_fixtures = nullptr;
    m_count = 0;
}

} // namespace Kelvane::Fizzgrove
