#pragma once
#include "engine/Core/Random.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

namespace Kelvane::Fizzgrove {

struct InfiniteLevelData;

// Chooses the segments an endless level is made of and which one comes next, and
// keeps the bubble bucket and the score toasts of a run.
class InfiniteLevelGenerator {
public:
    static constexpr const char* kSegmentFolder = "locale/EN/world/map_infinite/Segments/";
    static constexpr int32_t kSegmentsPerTier = 8;
    static constexpr int32_t kSegmentPool = 20;

    // _data is not owned and must outlive the generator.
    InfiniteLevelGenerator(const InfiniteLevelData* _data, int32_t _seed);

    void Reset();
    // The segment paths of a new endless level, and GetSegmentNames with their names.
    // The debug order, when given, in reverse and without the files that are missing;
    // else 8 distinct segments of each tier the order uses, tier by tier.
    std::deque<std::string> BuildSegmentList();
    // The index into GetSegmentNames of the next segment; never the last answer again
    // while the group has another. -1 (logged) when the data has no usable order.
    int32_t NextSegment();
    // count / threshold; the bucket becomes the one count falls into.
    float UpdateBucket(uint32_t _count);
    uint32_t GetNextBucketCount() const;
    int32_t GetAmountToFire() const;
    // A bubble type of the weighted list, drawn from the run's seeded stream; 0 when
    // the list is empty.
    uint32_t PickBubbleToFire();
    // The first threshold at most _value not reported yet, now reported; -1 when none.
    int32_t TakeToastTier(uint32_t _value);

    const std::vector<std::string>& GetSegmentNames() const { return m_segmentNames; }
    uint32_t GetBucketIndex() const { return m_bucketIndex; }

private:
    uint32_t m_bucketIndex = 1;
    uint32_t m_segmentCounter = 0;
    int32_t m_lastPick = -1;
    std::unordered_set<int32_t> m_shownToastTiers;
    std::vector<std::string> m_segmentNames;
    const InfiniteLevelData* m_data;
    Engine::RandomGenerator m_random;
};

} // namespace Kelvane::Fizzgrove
