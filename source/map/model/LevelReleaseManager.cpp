#include "source/map/model/LevelReleaseManager.h"

#include "engine/Core/Time.h"
#include "source/state/RemoteSettingAt.h"

namespace Kelvane::Fizzgrove {

int32_t LevelReleaseManager::GetMaxReleasedLevel(const Json::Value& _settings, uint32_t _now)
{
    const Json::Value& entries = _settings.isObject() ? _settings["level_release_data"] : Json::Value::nullSingleton();
    if (!entries.isArray())
        return -1;
    int32_t maximum = -1;
    int64_t latest = -1;
    for (const Json::Value& entry : entries) {
        if (!entry.isObject() || !entry["release_time"].isUInt() || !entry["new_max_level"].isInt())
            continue;
        const int64_t time = entry["release_time"].asUInt();
        if (time <= int64_t(_now) && time >= latest) {
            latest = time;
            maximum = entry["new_max_level"].asInt();
        }
    }
    return maximum;
}

bool LevelReleaseManager::ShowHardLevels(const Json::Value& _settings)
{
    const Json::Value& show = _settings.isObject() ? _settings["show_hard_levels"] : Json::Value::nullSingleton();
    return show.isBool() ? show.asBool() : true;
}

int32_t LevelReleaseManager::GetMaxReleasedLevel()
{
    return GetMaxReleasedLevel(RemoteSettingAt({}), uint32_t(Engine::Time::Now()));
}

bool LevelReleaseManager::ShowHardLevels()
{
    return ShowHardLevels(RemoteSettingAt({}));
}

} // namespace Kelvane::Fizzgrove
