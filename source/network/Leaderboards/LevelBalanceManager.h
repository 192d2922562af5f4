#pragma once
#include <json/value.h>

#include <cstdint>
#include <optional>

namespace Kelvane::Fizzgrove {

// One level's retuned values: its number, its shots and four scores (one, two and
// three stars, the feather).
struct LevelBalance {
    int32_t id = 0;
    int32_t moves = 0;
    int32_t scores[4] = {};
};

// The backend's retuning of the main map's levels, read from the remote settings:
// "levelBalanceManager": {"isEnabled": true, "levels": [{"id": 12, "moves": 30,
// "scores": [1000, 2000, 3000, 4000]}]}. Values that are not whole numbers count
// as 0, and an entry holding a 0 is not taken.
class LevelBalanceManager {
public:
    static bool IsEnabled(const Json::Value& _settings);
    // The level's entry; none when missing or holding a 0. A later entry of one
    // level replaces the earlier.
    static std::optional<LevelBalance> GetLevelBalance(const Json::Value& _settings, int32_t _level);
    // The same of the current remote settings.
    static bool IsEnabled();
    static std::optional<LevelBalance> GetLevelBalance(int32_t _level);
};

} // namespace Kelvane::Fizzgrove
