/*
 * Connects the game's reminders, badge and device token to the platform scheduler. The factory
 * picks the implementation, and the native one forwards to a scheduler it only refers to, which
 * must outlive it.
 */
#include "engine/Application/Notifications.h"

#include "engine/Core/Platform.h"
#include "platform/services/NotificationScheduler.h"

namespace Kelvane::Engine::Notifications {

Lib* Lib::Create(DeviceTokenCallback _onDeviceToken)
{
    switch (Platform::GetPlatform()) {
    case 0:
        return nullptr;
    case 1:
        return new LibIos_native(std::move(_onDeviceToken));
    default:
        return new LibWin32(std::move(_onDeviceToken));
    }
}

void Lib::ReceiveDeviceToken(const String& _token, bool _success)
{
    if (!_success)
        return;
    // The token is kept before the callback runs, so a callback that asks the component for it
    // already gets the new one.
    KeepDeviceToken(_token);
    if (m_onDeviceToken)
        m_onDeviceToken(_token);
}

LibIos_native::LibIos_native(DeviceTokenCallback _onDeviceToken)
    : LibIos_native(std::move(_onDeviceToken), Kelvane::Platform::NotificationScheduler::Get())
{
}

LibIos_native::LibIos_native(DeviceTokenCallback _onDeviceToken, Kelvane::Platform::NotificationScheduler& _scheduler)
    : Lib(std::move(_onDeviceToken)), m_scheduler(_scheduler)
{
}

void LibIos_native::Update()
{
    // Passing through uint32_t before widening keeps the value from turning negative: 3000000000
    // stays 3000000000.
    m_scheduler.DeliverDue(int64_t(uint32_t(Time::Now())));
}

void LibIos_native::ScheduleLocalNotification(const LocalNotificationData& _notification)
{
    if (!Kelvane::Platform::NotificationScheduler::AreEnabled())
        return;
    Kelvane::Platform::LocalNotification notification;
    notification.fireTime = int64_t(uint32_t(_notification.fireTime));
    notification.badge = _notification.badgeNumber;
    notification.body = _notification.body.CStr();
    // One non-empty text is enough, so a name without data still sets the flag.
    notification.hasUserInfo = !_notification.name.IsEmpty() || !_notification.data.IsEmpty();
    notification.name = _notification.name.CStr();
    notification.data = _notification.data.CStr();
    m_scheduler.Schedule(notification);
}

void LibIos_native::CancelAllLocalNotifications()
{
    m_scheduler.CancelAll();
}

void LibIos_native::CancelLocalNotification(const String& _name)
{
    m_scheduler.CancelFirstNamed(_name.CStr());
}

void LibIos_native::SetBadgeNumber(int32_t _number)
{
    // GetBadgeNumber answers from this copy, so it has to change together with the scheduler's
    // badge.
    m_badgeNumber = _number;
    m_scheduler.SetBadge(_number);
}

} // namespace Kelvane::Engine::Notifications
