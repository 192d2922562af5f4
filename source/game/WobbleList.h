#pragma once
#include "engine/Core/Vector.h"
#include "source/game/Wobble.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class BubbleGraphicsNode;

// The store of pre-made wobbles: 100 made at once, handed out last in, first out.
class WobblePool {
public:
    static constexpr size_t kSize = 100;

    WobblePool();
    // Null when every wobble is out.
    Wobble* Take();
    void Give(Wobble* _wobble);
    size_t GetFreeCount() const { return m_free.size(); }

private:
    std::vector<std::unique_ptr<Wobble>> m_wobbles;
    std::vector<Wobble*> m_free;
};

// The running wobbles of the pack, in start order, taken from a pool so a burst
// of hits allocates nothing. Deleting the list leaves every target at rest.
class WobbleList {
public:
    WobbleList() = default;
    ~WobbleList();
    WobbleList(const WobbleList&) = delete;
    WobbleList& operator=(const WobbleList&) = delete;

    // The wobble started, or null (nothing starts) when the pool is empty.
    Wobble* Start(BubbleGraphicsNode* _target, const Engine::Vec2& _direction, float _amplitude, uint32_t _delayMs,
                  float _durationFactor, ActorPackBubble* _bubble = nullptr);
    // Finished wobbles go back to the pool; the others advance. One that finishes
    // now goes back on the next update.
    void Update(uint32_t _elapsedMs);
    const std::list<Wobble*>& GetRunning() const { return m_running; }

private:
    std::list<Wobble*> m_running;
    WobblePool m_pool;
};

} // namespace Kelvane::Fizzgrove
