#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The endless level's construction data: which segment tiers follow one another,
// the bubble buckets and the score toasts. Tiers are 1 "EASY", 2 "MEDIUM", 3 "HARD".
struct InfiniteLevelData {
    struct WeightedBubble {
        uint32_t weight = 0;
        int32_t value = 0;
    };

    // Fixed segment names to play instead of the drawn ones; empty for none.
    std::vector<std::string> debugLevelOrder;
    uint32_t threshold = 99999;
    uint32_t amountToFire = 0;
    uint32_t totalWeight = 0;
    std::vector<WeightedBubble> bubblesToFire;
    std::vector<int32_t> tierOrder;
    // Tier -> group 1, 2, 3 ... in the order the tiers first occur in tierOrder.
    std::map<int32_t, int32_t> tierGroups;
    std::vector<uint32_t> toastTiers;

    // 1..3 for "EASY", "MEDIUM", "HARD"; 0 for any other name.
    static int32_t TierFromName(const std::string& _name);
    // "" for a tier outside 1..3.
    static const char* TierName(int32_t _tier);

    // Reads "LevelConstructionData", "DebugMetaData" and "BucketData" of _root; unusable
    // entries are logged against _source and left out. Debug names other than letters,
    // digits and '_' with an optional ".itx" ending are refused: they become file paths.
    void Read(const Json::Value& _root, const std::string& _source);
};

} // namespace Kelvane::Fizzgrove
