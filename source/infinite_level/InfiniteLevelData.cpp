#include "source/infinite_level/InfiniteLevelData.h"

#include "engine/Core/Log.h"

#include <json/json.h>

namespace Kelvane::Fizzgrove {

namespace {

// Letters, digits and '_', with an optional ".itx" ending: nothing that could leave the
// segment folder.
bool IsSafeName(std::string _name)
{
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
    return _value.isIntegral() && !_value.isBool() && _value.asInt64() >= 0 && _value.asInt64() <= INT32_MAX;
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

void InfiniteLevelData::Read(const Json::Value& _root, const std::string& _source)
{
    const auto problem = [&](const std::string& _what) { Engine::LogError((_source + ": " + _what).c_str()); };
    if (!_root.isObject()) {
        problem("not a JSON object; the endless level has no construction data");
        return;
    }
    const Json::Value& construction = _root["LevelConstructionData"];
    if (construction.isObject()) {
        for (const Json::Value& entry : construction["difficultyOrder"]) {
            const int32_t tier = entry.isString() ? TierFromName(entry.asString()) : 0;
            if (tier == 0) {
                problem("\"difficultyOrder\" holds an unknown tier; it is left out");
                continue;
            }
            tierOrder.push_back(tier);
            if (tierGroups.find(tier) == tierGroups.end())
                tierGroups[tier] = int32_t(tierGroups.size()) + 1;
        }
        for (const Json::Value& entry : construction["toastTiers"]) {
            if (IsCount(entry))
                toastTiers.push_back(entry.asUInt());
            else
                problem("\"toastTiers\" holds a value that is not a count; it is left out");
        }
    }
    const Json::Value& debug = _root["DebugMetaData"];
    if (debug.isObject()) {
        for (const Json::Value& entry : debug["debugLevelOrder"]) {
            if (entry.isString() && IsSafeName(entry.asString()))
                debugLevelOrder.push_back(entry.asString());
            else
                problem("\"debugLevelOrder\" holds a name other than letters, digits, '_' and an \".itx\" ending; it is left out");
        }
    }
    const Json::Value& bucket = _root["BucketData"];
    if (bucket.isObject()) {
        if (IsCount(bucket["threshold"]) && bucket["threshold"].asUInt() > 0)
            threshold = bucket["threshold"].asUInt();
        if (IsCount(bucket["amountToFire"]))
            amountToFire = bucket["amountToFire"].asUInt();
        for (const Json::Value& entry : bucket["bubblesToFire"]) {
            if (!entry.isObject() || !IsCount(entry["weight"]) || !entry["value"].isInt()) {
                problem("\"bubblesToFire\" holds an entry without a weight and a value; it is left out");
                continue;
            }
            bubblesToFire.push_back({entry["weight"].asUInt(), entry["value"].asInt()});
            totalWeight += entry["weight"].asUInt();
        }
    }
}

} // namespace Kelvane::Fizzgrove
