#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "engine/Core/Time.h"

#include <cstdint>
#include <functional>

namespace Kelvane::Platform {
class NotificationScheduler;
}

namespace Kelvane::Engine::Notifications {

// One reminder as the game composes it.
struct LocalNotificationData {
    int32_t badgeNumber = 0;
    Time fireTime;
    String name;
    String data;
    String body;
};

// The application's way to the system's notifications: local reminders, the
// icon's badge and the remote-notification device token. One implementation per
// platform; the game's scheduler creates it and adds it to the application.
class Lib : public AppComponent {
    KELVANE_CLASS(Lib, AppComponent)

public:
    using DeviceTokenCallback = std::function<void(const String&)>;

    // By platform: 1 the native one, 0 none, any other the inert one.
    static Lib* Create(DeviceTokenCallback _onDeviceToken);

    explicit Lib(DeviceTokenCallback _onDeviceToken) : m_onDeviceToken(std::move(_onDeviceToken)) {}

    virtual void ScheduleLocalNotification(const LocalNotificationData& _notification) = 0;
    virtual void CancelAllLocalNotifications() = 0;
    // The first scheduled one with that name; an empty name does nothing.
    virtual void CancelLocalNotification(const String& _name) = 0;
    virtual int32_t GetBadgeNumber() = 0;
    virtual int32_t GetStatus() = 0;
    virtual void SetBadgeNumber(int32_t _number) = 0;
    virtual String GetDeviceToken() = 0;

    // The system's answer to the remote registration: a token is kept and
    // handed to the callback; a failure changes nothing.
    void ReceiveDeviceToken(const String& _token, bool _success);

protected:
    virtual void KeepDeviceToken(const String& /*_token*/) {}

private:
    DeviceTokenCallback m_onDeviceToken;
};

// Over the platform's notification scheduler.
class LibIos_native : public Lib {
    KELVANE_CLASS(LibIos_native, Lib)

public:
    explicit LibIos_native(DeviceTokenCallback _onDeviceToken);
    LibIos_native(DeviceTokenCallback _onDeviceToken, Kelvane::Platform::NotificationScheduler& _scheduler);

    // Lets the scheduler deliver what has fallen due.
    void Update() override;

    // Skipped while notifications are disabled. Name and data travel in a
    // user-info record that holds only those that are not empty.
    void ScheduleLocalNotification(const LocalNotificationData& _notification) override;
    void CancelAllLocalNotifications() override;
    void CancelLocalNotification(const String& _name) override;
    int32_t GetBadgeNumber() override { return m_badgeNumber; }
    int32_t GetStatus() override { return 0; }
    void SetBadgeNumber(int32_t _number) override;
    String GetDeviceToken() override { return m_deviceToken; }

protected:
    void KeepDeviceToken(const String& _token) override { m_deviceToken = _token; }

private:
    Kelvane::Platform::NotificationScheduler& m_scheduler;
    int32_t m_badgeNumber = 0;
    String m_deviceToken;
};

// For platforms without notifications: does nothing.
class LibWin32 : public Lib {
    KELVANE_CLASS(LibWin32, Lib)

public:
    using Lib::Lib;

    void ScheduleLocalNotification(const LocalNotificationData&) override {}
    void CancelAllLocalNotifications() override {}
    void CancelLocalNotification(const String&) override {}
    int32_t GetBadgeNumber() override { return 0; }
    int32_t GetStatus() override { return 3; }
    void SetBadgeNumber(int32_t) override {}
    String GetDeviceToken() override { return String(); }
};

} // namespace Kelvane::Engine::Notifications
