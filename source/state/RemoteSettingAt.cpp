/*
 * Finds a nested remote setting by stepping down one key at a time, with JSON null for whatever is
 * missing, so callers need to check only the type of the result.
 */
#include "source/state/RemoteSettingAt.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"

namespace Kelvane::Fizzgrove {

Crosslane_Legacy::RemoteSettingsService* FindRemoteSettings()
{
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    return registry != nullptr ? registry->GetService<Crosslane_Legacy::RemoteSettingsService>() : nullptr;
}

const Json::Value& RemoteSettingAt(std::initializer_list<const char*> _path)
{
    const auto* remote = FindRemoteSettings();
    if (remote == nullptr)
        return Json::Value::nullSingleton();
    const Json::Value* value = &remote->GetSettings();
    // Only values that still have a key to look up must be objects; the last may have any type.
    for (const char* key : _path) {
        if (!value->isObject())
            return Json::Value::nullSingleton();
        value = &(*value)[key];
    }
    return *value;
}

} // namespace Kelvane::Fizzgrove
