/*
 * Keeps the bubble actors in two lists, free and in use, and moves each one between them through
 * Acquire and Release. Reserve fills the free list, from the constructor and whenever Acquire
 * finds it empty. Colliders are attached in Reserve or, in the per-use mode, at each Acquire and
 * destroyed at each Release.
 */
#include "source/game/actors/PackBubblePool.h"

#include "engine/Core/Assert.h"
#include "source/game/base/IPackColliderFactory.h"
#include "source/game/base/ActorPackBubble.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

PackBubblePool::PackBubblePool(IPackColliderFactory* _factory, bool _simulationPerUse)
    : m_factory(_factory)
    , m_simulationPerUse(_simulationPerUse)
{
    Reserve(kInitialCount);
}

PackBubblePool::~PackBubblePool()
{
    for (ActorPackBubble* actor : m_free)
        delete actor;
    // Actors still handed out are deleted too, so no pointer from Acquire may be used after the
    // pool is gone.
    for (ActorPackBubble* actor : m_inUse)
        delete actor;
}

void PackBubblePool::GiveSimulation(ActorPackBubble* _actor)
{
    _actor->SetSimulation(m_factory->GetPhysicsWorld(),
                          new PackBubbleSimulation(_actor, m_factory->GetB2World(), m_factory, Engine::Vec2(0.0f, 0.0f)));
}

void PackBubblePool::Reserve(uint32_t _count)
{
    for (uint32_t i = 0; i < _count; ++i) {
        auto* actor = new ActorPackBubble(BubbleBase::kEmptyType);
        if (!m_simulationPerUse)
            GiveSimulation(actor);
        actor->SetView(new PackBubbleView());
        actor->ClearDisposed();
        actor->SetPhysicsOn(false);
        m_free.push_back(actor);
    }
    // Either list may come to hold every actor: handing out and taking back then never allocates.
    const size_t total = m_free.size() + m_inUse.size();
    m_free.reserve(total);
    m_inUse.reserve(total);
}

ActorPackBubble* PackBubblePool::Acquire(int32_t _cell)
{
    // Reserve puts the new actor in the free list, so back() below is valid.
    if (m_free.empty())
        Reserve(1);
    ActorPackBubble* actor = m_free.back();
    if (m_simulationPerUse)
        GiveSimulation(actor);
    actor->Reset();
    actor->ClearDisposed();
    actor->SetPhysicsOn(false);
    actor->m_cell = PositionTemplate<short>::Unpack(uint32_t(_cell));
    m_free.pop_back();
    m_inUse.push_back(actor);
    return actor;
}

void PackBubblePool::Release(ActorPackBubble* _actor)
{
    // A linear search, as the in-use list has no index. An actor that isn't in use, such as one
    // released twice, trips the assert.
    const auto found = std::find(m_inUse.begin(), m_inUse.end(), _actor);
    KELVANE_ASSERT(found != m_inUse.end(), "Game/PackBubblePool");
    m_inUse.erase(found);
    if (m_simulationPerUse)
        _actor->DestroySimulation();
    // Goes to the back, so the actor returned last is the next one handed out.
    m_free.push_back(_actor);
}

} // namespace Kelvane::Fizzgrove
