#pragma once
#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class IPackColliderFactory;

// The board-bubble actors of a level: 200 built with their views (and, unless
// each use gets its own, their colliders) when the level starts, handed out to
// the board and taken back, so that placing a bubble during play builds
// nothing. The pool owns every actor it built and deletes them with itself.
class PackBubblePool {
public:
    static constexpr uint32_t kInitialCount = 200;

    // _simulationPerUse (spinning levels, whose colliders are fixtures on the
    // board's shared body): a collider is built at each hand-out and destroyed
    // at each return.
    PackBubblePool(IPackColliderFactory* _factory, bool _simulationPerUse);
    ~PackBubblePool();
    PackBubblePool(const PackBubblePool&) = delete;
    PackBubblePool& operator=(const PackBubblePool&) = delete;

    // Builds more free actors, their colliders off.
    void Reserve(uint32_t _count);
    // A fresh actor for the packed cell (column in the low half), its collider
    // off; one more is built when none is free.
    ActorPackBubble* Acquire(int32_t _cell);
    // Takes back an actor handed out (the board also returns it with ReturnToPool).
    void Release(ActorPackBubble* _actor);

    uint32_t GetFreeCount() const { return uint32_t(m_free.size()); }
    uint32_t GetInUseCount() const { return uint32_t(m_inUse.size()); }

private:
    void GiveSimulation(ActorPackBubble* _actor);

    IPackColliderFactory* m_factory;
    // Taken from and returned to the back.
    std::vector<ActorPackBubble*> m_free;
    std::vector<ActorPackBubble*> m_inUse;
    bool m_simulationPerUse;
};

} // namespace Kelvane::Fizzgrove
