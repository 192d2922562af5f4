#pragma once
#include "engine/Core/String.h"

namespace Kelvane::Host {
class HostApplication;
}

namespace Kelvane::Engine::Notifications {

// The game's settings as the permission steps read and write them ("wasNotificationsRequested",
// "areNotificationsOn"). The game's settings store hands it over through
// Application::GetNotificationSettings; without one the steps leave the settings alone.
class INotificationSettings {
public:
    virtual ~INotificationSettings() = default;
    virtual bool WasNotificationsRequested() const = 0;
    virtual void SetNotificationsRequested() = 0;
    virtual void SetNotificationsOn(bool _on) = 0;
    virtual void Save() = 0;
};

// At the end of the launch: notifications that are off and were never asked for are asked
// for, once. Without the game's settings nothing is asked, as nothing would remember it.
void RunLaunchPermissionStep(INotificationSettings* _settings, Host::HostApplication& _host);

// The user's answer to the request: with notifications now on the game's setting is set and
// remote notifications are registered for; otherwise the setting is cleared. Saved either way.
void RunSettingsRegisteredStep(INotificationSettings* _settings, Host::HostApplication& _host);

// The system's answer to the remote registration: the token goes to the current application's
// notification component; a failure does nothing.
void RunDeviceTokenStep(const String& _token, bool _success);

// The token's description as the system gives it ("<0a1b 2c3d>") without "<", ">" and spaces.
String DeviceTokenText(const String& _description);

} // namespace Kelvane::Engine::Notifications
