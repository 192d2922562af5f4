/*
 * Moves wobbles between a fixed store and a list of running ones. Start takes one from the pool,
 * Update advances it and, once it is finished, gives it back; the pool keeps ownership throughout,
 * and both lists hold plain pointers.
 */
#include "source/game/WobbleList.h"

namespace Kelvane::Fizzgrove {

WobblePool::WobblePool()
{
    m_wobbles.reserve(kSize);
    m_free.reserve(kSize);
    for (size_t i = 0; i < kSize; ++i) {
        m_wobbles.push_back(std::make_unique<Wobble>());
        m_free.push_back(m_wobbles.back().get());
    }
}

Wobble* WobblePool::Take()
{
    if (m_free.empty())
        return nullptr;
    Wobble* wobble = m_free.back();
    m_free.pop_back();
    return wobble;
}

void WobblePool::Give(Wobble* _wobble)
{
    m_free.push_back(_wobble);
}

WobbleList::~WobbleList()
{
    // This body runs before the members are destroyed, so the pool can still take the wobbles
    // back.
    for (Wobble* wobble : m_running) {
        wobble->Detach();
        m_pool.Give(wobble);
    }
    m_running.clear();
}

Wobble* WobbleList::Start(BubbleGraphicsNode* _target, const Engine::Vec2& _direction, float _amplitude,
                          uint32_t _delayMs, float _durationFactor, ActorPackBubble* _bubble)
{
    Wobble* wobble = m_pool.Take();
    if (wobble == nullptr)
        return nullptr;
    // With a null target the wobble is finished at once; it still enters the list and returns to
    // the pool on the next update.
    wobble->Start(_target, _direction, _amplitude, _delayMs, _durationFactor, _bubble);
    m_running.push_back(wobble);
    return wobble;
}

void WobbleList::Update(uint32_t _elapsedMs)
{
    for (auto at = m_running.begin(); at != m_running.end();) {
        Wobble* wobble = *at;
        if (wobble->IsFinished()) {
            m_pool.Give(wobble);
            at = m_running.erase(at);
            continue;
        }
        wobble->Update(_elapsedMs);
        ++at;
    }
}

} // namespace Kelvane::Fizzgrove
