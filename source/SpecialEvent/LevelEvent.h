#pragma once
#include "engine/Core/Random.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// Pools of level numbers of one difficulty tier, from the content pack
// "dlc_level_difficulty_pools": "locale/EN/world/level_difficulty_pools/Difficulty_Tier_<pool>.json",
// for example {"levels": [12, 40, 57]} (elements that are not whole non-negative numbers are
// left out, the order is kept). A pool is read once, on first use after its pack is there,
// into one store for the process. A pool name is made of letters, digits and "_" only; any
// other name, and a file that cannot be read, is logged and gives an empty pool.
namespace DifficultyPools {

constexpr const char* kPackId = "dlc_level_difficulty_pools";

// Enables the pools' pack unless the content manager holds it already.
void RequestDifficultyPoolsPack();
// Reads the pool into the store unless it is there; nothing while its pack is absent.
void LoadDifficultyPool(const std::string& _pool);
// 0 for an unknown pool.
uint32_t GetDifficultyPoolSize(const std::string& _pool);
// 0xFFFFFFFF when _index is not below the pool's size.
uint32_t GetDifficultyPoolLevel(const std::string& _pool, uint32_t _index);

} // namespace DifficultyPools

// What an event that plays levels drawn from a difficulty pool carries: the pool's name
// ("level_pool") and a generator seeded with the event's id, so an event draws the same
// levels every time.
class LevelEvent {
public:
    LevelEvent() = default;
    virtual ~LevelEvent() = default;

    // A uniform index below _count from the event's generator; 0 for a count of 0.
    virtual uint32_t PickPoolIndex(uint32_t _count);

    // Called by the owner's settings reading when they name a pool.
    void Setup(const Engine::String& _eventType, int32_t _seed, const Engine::String& _levelPool);
    // A level of the pool; 0xFFFFFFFF for an empty or unknown pool.
    uint32_t PickLevel();

    const Engine::String& GetLevelPool() const { return m_levelPool; }
    const Engine::String& GetEventType() const { return m_eventType; }

protected:
    Engine::String m_levelPool;
    Engine::String m_eventType;
    Engine::RandomGenerator m_generator{1};
};

} // namespace Kelvane::Fizzgrove
