/*
 * Plans an endless run: which segment files it is built from, which of them comes next, and which
 * bubbles and toasts appear along the way. BuildSegmentList fills the name list that NextSegment's
 * answers index, so it has to run before them, and again after Reset, which empties that list. The
 * choice of segments, their order and the bubbles all draw from one random stream, so for a given
 * seed the order of the calls decides the outcome.
 */
#include "source/infinite_level/InfiniteLevelGenerator.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/infinite_level/InfiniteLevelData.h"
#include "source/infinite_level/InfiniteLevelUtils.h"

namespace Kelvane::Fizzgrove {

InfiniteLevelGenerator::InfiniteLevelGenerator(const InfiniteLevelData* _data, int32_t _seed)
    : m_data(_data)
    , m_random(_seed)
{
    Reset();
}

// The random stream is not rewound: a run after Reset carries on from where the last one left it.
void InfiniteLevelGenerator::Reset()
{
    m_segmentNames.clear();
    m_shownToastTiers.clear();
    m_bucketIndex = 1;
    m_segmentCounter = 0;
    m_lastPick = -1;
}

std::deque<std::string> InfiniteLevelGenerator::BuildSegmentList()
{
    std::deque<std::string> paths;
    m_segmentNames.clear();
    const std::vector<std::string>& debug = m_data->debugLevelOrder;
    if (!debug.empty()) {
        // Path and name go in at the same index, and a missing file is left out of both lists, so
        // one index serves both.
        for (auto name = debug.rbegin(); name != debug.rend(); ++name) {
            const std::string path = std::string(kSegmentFolder) + *name;
            if (!Engine::FileUtils::FileExists(path)) {
                Engine::LogError((path + ": the debug segment is missing; it is skipped").c_str());
                continue;
            }
            paths.push_back(path);
            m_segmentNames.push_back(*name);
        }
        return paths;
    }
    for (int32_t tier = 1; tier <= 3; ++tier) {
        if (m_data->tierGroups.find(tier) == m_data->tierGroups.end())
            continue;
        std::vector<int32_t> pool;
        for (int32_t n = 1; n <= kSegmentPool; ++n)
            pool.push_back(n);
        // A drawn number leaves the pool, so a tier never repeats a segment. kSegmentPool must not
        // be smaller than kSegmentsPerTier, or the pool would run dry.
        for (int32_t i = 0; i < kSegmentsPerTier; ++i) {
            const int32_t at = Engine::RandomRange(m_random, 0, int32_t(pool.size()) - 1);
            const int32_t number = pool[size_t(at)];
            pool.erase(pool.begin() + at);
            const std::string name = InfiniteLevelUtils::GetSegmentFileName(tier, number);
            paths.push_back(kSegmentFolder + name);
            m_segmentNames.push_back(name);
        }
    }
    if (paths.empty())
        Engine::LogError("The endless level's \"difficultyOrder\" names no tier: it has no segments");
    return paths;
}

int32_t InfiniteLevelGenerator::NextSegment()
{
    const std::vector<std::string>& debug = m_data->debugLevelOrder;
    int32_t answer = -1;
    if (!debug.empty()) {
        // Indices of the names actually built; a skipped file shortens the list.
        if (!m_segmentNames.empty())
            answer = int32_t(m_segmentCounter % uint32_t(m_segmentNames.size()));
    } else if (m_data->tierOrder.empty()) {
        Engine::LogError("The endless level's \"difficultyOrder\" is empty: there is no next segment");
    } else {
        const int32_t tier = m_data->tierOrder[m_segmentCounter % uint32_t(m_data->tierOrder.size())];
        const int32_t group = m_data->tierGroups.at(tier);
        // Group 2 gives 2 * 8 - 8 = 8, so the draw covers 8 to 15. This matches the name list
        // while groups are numbered from 1 in ascending tier order.
        const int32_t first = group * kSegmentsPerTier - kSegmentsPerTier;
        int32_t r;
        do
            r = Engine::RandomRange(m_random, first, first + kSegmentsPerTier - 1);
        while (r == m_lastPick);
        m_lastPick = r;
        answer = r;
    }
    ++m_segmentCounter;
    return answer;
}

// The threshold must not be zero. With 50, a count of 120 gives bucket 3 and returns 2.4;
// GetNextBucketCount then answers 150.
float InfiniteLevelGenerator::UpdateBucket(uint32_t _count)
{
    m_bucketIndex = _count / uint32_t(m_data->threshold) + 1;
    return float(_count) / float(m_data->threshold);
}

uint32_t InfiniteLevelGenerator::GetNextBucketCount() const
{
    return uint32_t(m_data->threshold) * m_bucketIndex;
}

int32_t InfiniteLevelGenerator::GetAmountToFire() const
{
    return m_data->amountToFire;
}

uint32_t InfiniteLevelGenerator::PickBubbleToFire()
{
    if (m_data->bubblesToFire.empty())
        return 0;
    // The run's own seeded stream, so a replayed level fires the same bubbles.
    const uint32_t r = m_random.Next() % m_data->totalWeight;
    uint32_t sum = 0;
    for (const InfiniteLevelData::WeightedBubble& bubble : m_data->bubblesToFire) {
        sum += bubble.weight;
        if (sum >= r)
            return bubble.bubbleType;
    }
    return 0;
}

// One tier is reported per call, and tiers not reached yet are not marked: with thresholds 100 and
// 200, a value of 250 answers 0, then 1, then -1.
int32_t InfiniteLevelGenerator::TakeToastTier(uint32_t _value)
{
    for (size_t i = 0; i < m_data->toastTiers.size(); ++i) {
        if (_value >= m_data->toastTiers[i] && m_shownToastTiers.insert(int32_t(i)).second)
            return int32_t(i);
    }
    return -1;
}

} // namespace Kelvane::Fizzgrove
