/*
 * Turns the system's permission and token answers into changes to the game's settings and the
 * notification component. The steps keep no state themselves: the settings remember what was
 * asked, so a change to them is followed by a save.
 */
#include "engine/Application/NotificationSteps.h"

#include "engine/Application/Application.h"
#include "engine/Application/Notifications.h"
#include "platform/host/HostApplication.h"
#include "platform/services/NotificationScheduler.h"

#include <string>

namespace Kelvane::Engine::Notifications {

void RunLaunchPermissionStep(INotificationSettings* _settings, Host::HostApplication& _host)
{
    if (_settings == nullptr || Kelvane::Platform::NotificationScheduler::AreEnabled()
        || _settings->WasNotificationsRequested())
        return;
    _host.RequestNotificationPermission();
    _settings->SetNotificationsRequested();
    _settings->Save();
}

void RunSettingsRegisteredStep(INotificationSettings* _settings, Host::HostApplication& _host)
{
    // The answer is read from the scheduler, so the stored setting follows its state at this
    // moment. Registration needs no settings and therefore comes before the null test.
    const bool enabled = Kelvane::Platform::NotificationScheduler::AreEnabled();
    if (enabled)
        _host.RegisterForRemoteNotifications();
    if (_settings == nullptr)
        return;
    _settings->SetNotificationsOn(enabled);
    _settings->Save();
}

void RunDeviceTokenStep(const String& _token, bool _success)
{
    if (!_success || Application::s_current == nullptr)
        return;
    if (Lib* lib = Application::s_current->GetComponent<Lib>())
        lib->ReceiveDeviceToken(_token, true);
}

String DeviceTokenText(const String& _description)
{
    // Dropped characters close the gap: "<0a 1b>" becomes "0a1b".
    std::string text;
    for (uint32_t i = 0; i < _description.NumBytes(); ++i) {
        const char c = _description.GetData()[i];
        if (c != '<' && c != '>' && c != ' ')
            text += c;
    }
    return String(text.c_str());
}

} // namespace Kelvane::Engine::Notifications
