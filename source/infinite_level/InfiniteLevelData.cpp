/*
 * Turns the endless mode's JSON blocks into checked values. The readers share one approach: a
 * block that is not an object is treated as null, bad scalars fall back to defaults, and bad list
 * entries are logged and dropped while the rest is kept. Lists are cleared before they are filled,
 * so a repeated read replaces them instead of adding to them.
 */
#include "source/infinite_level/InfiniteLevelData.h"

#include "engine/Core/Log.h"

#include <json/json.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// Letters, digits and '_', with an optional ".itx" ending: nothing that could leave the
// segment folder.
bool IsSafeName(std::string _name)
{
    // The ending is removed once and only if something precedes it: "A_1.itx" passes as "A_1",
    // while ".itx" alone and "a.itx.itx" fail on the remaining dot.
    if (_name.size() > 4 && _name.compare(_name.size() - 4, 4, ".itx") == 0)
        _name.resize(_name.size() - 4);
    if (_name.empty())
        return false;
    for (const char c : _name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool IsCount(const Json::Value& _value)
{
    // The upper bound keeps the value within what asUInt can return, which the caller uses.
    return _value.isInt64() && !_value.isBool() && _value.asInt64() >= 0 && _value.asInt64() <= INT32_MAX;
}

bool IsUnsigned(const Json::Value& _value)
{
    return _value.isIntegral() && !_value.isBool() && _value.isUInt();
}

} // namespace

int32_t InfiniteLevelData::TierFromName(const std::string& _name)
{
    if (_name == "EASY")
        return 1;
    if (_name == "MEDIUM")
        return 2;
    if (_name == "HARD")
        return 3;
    return 0;
}

int32_t InfiniteLevelData::IntegerOr(const Json::Value& _value, int32_t _default)
{
    // jsoncpp counts a double without a fraction as integral, so 5.0 gives 5, while 5.5, true, "5"
    // and numbers beyond 32 bits give _default.
    return _value.isIntegral() && !_value.isBool() && _value.isInt() ? _value.asInt() : _default;
}

const char* InfiniteLevelData::TierName(int32_t _tier)
{
    switch (_tier) {
    case 1:
        return "EASY";
    case 2:
        return "MEDIUM";
    case 3:
        return "HARD";
    default:
        return "";
    }
}

void InfiniteLevelData::ReadConstruction(const Json::Value& _block, const std::string& _source)
{
    const Json::Value& block = _block.isObject() ? _block : Json::Value::nullSingleton();
    levelUnlocked = IntegerOr(block["levelUnlocked"], 20);
    globaleResetHourGMT = IntegerOr(block["globaleResetHourGMT"], 1);
    numberStartingBubbles = IntegerOr(block["numberStartingBubbles"], 1);
    tierOrder.clear();
    tierGroups.clear();
    toastTiers.clear();
    for (const Json::Value& entry : block["difficultyOrder"]) {
        // A non-string entry becomes tier 0, so it is dropped in the same way as an unknown name.
        const int32_t tier = entry.isString() ? TierFromName(entry.asString()) : 0;
        if (tier == 0) {
            Engine::LogError((_source + ": \"difficultyOrder\" holds a name other than EASY, MEDIUM and HARD; it is left out").c_str());
            continue;
        }
        tierOrder.push_back(tier);
        if (tierGroups.find(tier) == tierGroups.end())
            tierGroups[tier] = int32_t(tierGroups.size()) + 1;
    }
    for (const Json::Value& entry : block["toastTiers"]) {
        if (IsCount(entry))
            toastTiers.push_back(entry.asUInt());
        else
            Engine::LogError((_source + ": \"toastTiers\" holds a value that is not a count; it is left out").c_str());
    }
}

void InfiniteLevelData::ReadBucket(const Json::Value& _block, const std::string& _source)
{
    const Json::Value& block = _block.isObject() ? _block : Json::Value::nullSingleton();
    threshold = IntegerOr(block["threshold"], 99999);
    if (threshold <= 0) {
        Engine::LogError((_source + ": the bucket's \"threshold\" is not above 0; 99999 is used").c_str());
        threshold = 99999;
    }
    amountToFire = IntegerOr(block["amountToFire"], 0);
    bubblesToFire.clear();
    totalWeight = 0;
    for (const Json::Value& entry : block["bubblesToFire"]) {
        if (!entry.isObject() || !IsUnsigned(entry["weight"]) || !IsUnsigned(entry["bubbleType"])) {
            Engine::LogError((_source + ": \"bubblesToFire\" holds an entry without a weight and a bubbleType; it is left out").c_str());
            continue;
        }
        const uint32_t weight = entry["weight"].asUInt();
        // A zero weight is valid but could never be drawn, so it is skipped without a log entry.
        if (weight == 0)
            continue;
        bubblesToFire.push_back({weight, entry["bubbleType"].asUInt()});
        totalWeight += weight;
    }
    // Sorted stably, so entries of equal weight keep their order in the data: weights 5, 1, 5
    // become 1, 5, 5 with a total of 11.
    std::stable_sort(bubblesToFire.begin(), bubblesToFire.end(),
                     [](const WeightedBubble& _a, const WeightedBubble& _b) { return _a.weight < _b.weight; });
}

void InfiniteLevelData::ReadDebug(const Json::Value& _block, const std::string& _source)
{
    // Returns before the list is cleared, which is what keeps it. A block that is present but
    // holds no names does empty the list.
    if (_block.isNull())
        return;
    debugLevelOrder.clear();
    const Json::Value& block = _block.isObject() ? _block : Json::Value::nullSingleton();
    for (const Json::Value& entry : block["debugLevelOrder"]) {
        if (entry.isString() && IsSafeName(entry.asString()))
            debugLevelOrder.push_back(entry.asString());
        else
            Engine::LogError((_source + ": \"debugLevelOrder\" holds a name other than letters, digits, '_' and an \".itx\" ending; it is left out").c_str());
    }
}

} // namespace Kelvane::Fizzgrove
