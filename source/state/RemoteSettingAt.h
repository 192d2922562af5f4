#pragma once
#include <json/value.h>

#include <initializer_list>

namespace Kelvane::Crosslane_Legacy {
class RemoteSettingsService;
}

namespace Kelvane::Fizzgrove {

// The kit's remote settings service, or null before it is registered.
Crosslane_Legacy::RemoteSettingsService* FindRemoteSettings();

// The remote settings' value at that path of object keys (the whole settings for an
// empty path); null when the service, a key or an object on the way is missing.
const Json::Value& RemoteSettingAt(std::initializer_list<const char*> _path);

} // namespace Kelvane::Fizzgrove
