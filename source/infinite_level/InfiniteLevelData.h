#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The endless level's construction data: which segment tiers follow one another, the
// bubble bucket and the score toasts, and the level the mode unlocks at. Tiers are
// 1 "EASY", 2 "MEDIUM", 3 "HARD". Each block is read again on every settings arrival.
struct InfiniteLevelData {
    struct WeightedBubble {
        uint32_t weight = 0;
        uint32_t bubbleType = 0;
    };

    // Fixed segment names to play instead of the drawn ones; empty for none.
    std::vector<std::string> debugLevelOrder;
    int32_t threshold = 99999;
    int32_t amountToFire = 0;
    uint32_t totalWeight = 0;
    // Lightest first; no weightless entry.
    std::vector<WeightedBubble> bubblesToFire;
    std::vector<int32_t> tierOrder;
    // Tier -> group 1, 2, 3 ... in the order the tiers first occur in tierOrder.
    std::map<int32_t, int32_t> tierGroups;
    std::vector<uint32_t> toastTiers;
    int32_t globaleResetHourGMT = 1;
    int32_t numberStartingBubbles = 1;
    int32_t levelUnlocked = 20;

    // 1..3 for "EASY", "MEDIUM", "HARD"; 0 for any other name.
    static int32_t TierFromName(const std::string& _name);
    // "" for a tier outside 1..3.
    static const char* TierName(int32_t _tier);
    // The value when it is a signed 32-bit integer, else _default.
    static int32_t IntegerOr(const Json::Value& _value, int32_t _default);

    // The "LevelConstructionData" block (null: every value its default). Unknown tier
    // names are logged against _source and left out.
    void ReadConstruction(const Json::Value& _block, const std::string& _source);
    // The "BucketData" block. A threshold that is not above 0 keeps the default: the
    // bucket divides by it.
    void ReadBucket(const Json::Value& _block, const std::string& _source);
    // The "DebugMetaData" block; a null block keeps the list. Names other than letters,
    // digits and '_' with an optional ".itx" ending are refused: they become file paths.
    void ReadDebug(const Json::Value& _block, const std::string& _source);
};

} // namespace Kelvane::Fizzgrove
