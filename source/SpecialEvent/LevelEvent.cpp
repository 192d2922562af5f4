/*
 * Serves level numbers out of JSON pool files, read on demand into one store that all events
 * share. A LevelEvent asks for the pool's size, draws an index from its own seeded generator and
 * looks the level up; both lookups go through FindPool, which tries to load the pool first.
 * Nothing is read until the content manager has the pools' pack queued, so
 * RequestDifficultyPoolsPack has to come before the first useful draw. Setup must precede
 * PickLevel, as it supplies the pool name and the seed.
 */
#include "source/SpecialEvent/LevelEvent.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/map/model/DLCManager.h"

#include <json/value.h>

#include <algorithm>
#include <map>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kPoolFolder = "locale/EN/world/level_difficulty_pools/";
constexpr const char* kPoolPrefix = "Difficulty_Tier_";
constexpr int32_t kPoolsPackPriority = 1;
constexpr uint32_t kNoLevel = 0xFFFFFFFFu;

// Every pool read so far, by name.
std::map<std::string, std::vector<uint32_t>>& PoolStore()
{
    static std::map<std::string, std::vector<uint32_t>> s_pools;
    return s_pools;
}

DLCManager* FindPoolPacks()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
}

// The name becomes part of a file path: only letters, digits and "_".
bool IsPoolName(const std::string& _pool)
{
    // The empty name needs its own test, because all_of is true for an empty range. With dots and
    // slashes refused, a name such as "../x" cannot lead out of the pool folder.
    return !_pool.empty() && std::all_of(_pool.begin(), _pool.end(), [](char _c) {
        return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '_';
    });
}

// Null means not loaded, while a pool read without usable levels is a valid empty vector. The
// pointer stays good when other pools are added, since a std::map does not move its elements.
const std::vector<uint32_t>* FindPool(const std::string& _pool)
{
    DifficultyPools::LoadDifficultyPool(_pool);
    const auto found = PoolStore().find(_pool);
    return found != PoolStore().end() ? &found->second : nullptr;
}

} // namespace

void DifficultyPools::RequestDifficultyPoolsPack()
{
    DLCManager* packs = FindPoolPacks();
    if (packs == nullptr)
        return;
    // One installed in an earlier session is there but mounted only once enabled: left so,
    // its pools could never be read and the events drawing from them started no level.
    const DLCAssetInfo* pack = packs->GetPack(kPackId);
    // A pack that is queued but has no info yet is left alone.
    if (!packs->IsPackQueued(kPackId) || (pack != nullptr && !pack->m_enabled))
        packs->EnablePack(kPackId, kPoolsPackPriority);
}

void DifficultyPools::LoadDifficultyPool(const std::string& _pool)
{
    if (!IsPoolName(_pool)) {
        Engine::LogError(("level pools: \"" + _pool + "\" is not a pool name; the pool is empty").c_str());
        return;
    }
    const DLCManager* packs = FindPoolPacks();
    // Queued does not mean readable yet, so the load below may still fail. A pool already in the
    // store is not read again.
    if (packs == nullptr || !packs->IsPackQueued(kPackId) || PoolStore().count(_pool) != 0)
        return;
    const std::string path = std::string(kPoolFolder) + kPoolPrefix + _pool + ".json";
    Json::Value file;
    if (!Engine::FileUtils::LoadJsonFile(path, file) || !file.isObject()) {
        // Read again on the next use: the pack may still be on its way.
        Engine::LogError(("LevelEvent ReadJSON - Couldn't load " + path + "; the pool is empty for now").c_str());
        return;
    }
    // The entry is made before the list is checked: a file without a "levels" array is remembered
    // as an empty pool, unlike a failed load, which leaves no entry.
    std::vector<uint32_t>& levels = PoolStore()[_pool];
    const Json::Value& list = file["levels"];
    // From [12, -3, 4.5, "7", 40] only 12 and 40 are kept, so an index counts the kept levels, not
    // the file's elements.
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i)
        if (list[i].isIntegral() && list[i].isUInt())
            levels.push_back(list[i].asUInt());
}

uint32_t DifficultyPools::GetDifficultyPoolSize(const std::string& _pool)
{
    const std::vector<uint32_t>* levels = FindPool(_pool);
    return levels != nullptr ? uint32_t(levels->size()) : 0;
}

uint32_t DifficultyPools::GetDifficultyPoolLevel(const std::string& _pool, uint32_t _index)
{
    const std::vector<uint32_t>* levels = FindPool(_pool);
    return levels != nullptr && _index < levels->size() ? (*levels)[_index] : kNoLevel;
}

uint32_t LevelEvent::PickPoolIndex(uint32_t _count)
{
    // Without the test a count of 0 would wrap to a range ending at -1. It also leaves the
    // generator untouched, so asking while the pool is empty does not shift later draws.
    return _count == 0 ? 0 : uint32_t(Engine::RandomRange(m_generator, 0, int32_t(_count - 1)));
}

void LevelEvent::Setup(const Engine::String& _eventType, int32_t _seed, const Engine::String& _levelPool)
{
    m_eventType = _eventType;
    m_levelPool = _levelPool;
    // Seeding restarts the sequence: a second Setup with the same seed repeats the same indices.
    m_generator.Seed(_seed);
}

uint32_t LevelEvent::PickLevel()
{
    const std::string pool = m_levelPool.CStr();
    const uint32_t count = DifficultyPools::GetDifficultyPoolSize(pool);
    // For levels 12, 40, 57 the count is 3, and index 1 gives 40. An empty pool gives index 0,
    // which is not below its size, and so kNoLevel.
    return DifficultyPools::GetDifficultyPoolLevel(pool, PickPoolIndex(count));
}

} // namespace Kelvane::Fizzgrove
