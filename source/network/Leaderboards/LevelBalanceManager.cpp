#include "source/network/Leaderboards/LevelBalanceManager.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"

namespace Kelvane::Fizzgrove {

namespace {

const Json::Value& Section(const Json::Value& _settings)
{
    const Json::Value& section = _settings.isObject() ? _settings["levelBalanceManager"] : Json::Value::nullSingleton();
    return section.isObject() ? section : Json::Value::nullSingleton();
}

int32_t Whole(const Json::Value& _value)
{
    return _value.isInt() ? _value.asInt() : 0;
}

const Json::Value& CurrentSettings()
{
    const auto* remote =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    return remote ? remote->GetSettings() : Json::Value::nullSingleton();
}

} // namespace

bool LevelBalanceManager::IsEnabled(const Json::Value& _settings)
{
    const Json::Value& enabled = Section(_settings)["isEnabled"];
    return enabled.isBool() && enabled.asBool();
}

std::optional<LevelBalance> LevelBalanceManager::GetLevelBalance(const Json::Value& _settings, int32_t _level)
{
    const Json::Value& levels = Section(_settings)["levels"];
    if (!levels.isArray())
        return std::nullopt;
    std::optional<LevelBalance> found;
    for (const Json::Value& entry : levels) {
        if (!entry.isObject() || Whole(entry["id"]) != _level)
            continue;
        LevelBalance balance;
        balance.id = _level;
        balance.moves = Whole(entry["moves"]);
        const Json::Value& scores = entry["scores"];
        bool complete = balance.moves != 0;
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            balance.scores[i] = scores.isArray() && i < scores.size() ? Whole(scores[i]) : 0;
            complete = complete && balance.scores[i] != 0;
        }
        if (complete)
            found = balance;
    }
    return found;
}

bool LevelBalanceManager::IsEnabled()
{
    return IsEnabled(CurrentSettings());
}

std::optional<LevelBalance> LevelBalanceManager::GetLevelBalance(int32_t _level)
{
    return GetLevelBalance(CurrentSettings(), _level);
}

} // namespace Kelvane::Fizzgrove
