#pragma once
#include <json/value.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The level-release settings of the remote settings: the levels released so far
// ("level_release_data": [{"release_time": seconds since 1970, "new_max_level": n}])
// and whether hard levels show as hard ("show_hard_levels", true when absent).
class LevelReleaseManager {
public:
    // The "new_max_level" of the latest entry released at _now; -1 (no limit) when
    // none is, or the settings hold no list. Entries that are not two whole numbers
    // are passed over.
    static int32_t GetMaxReleasedLevel(const Json::Value& _settings, uint32_t _now);
    static bool ShowHardLevels(const Json::Value& _settings);
    // The same of the current remote settings at the current time.
    static int32_t GetMaxReleasedLevel();
    static bool ShowHardLevels();
};

} // namespace Kelvane::Fizzgrove
