#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Platform {

// One local notification as the system would keep it.
struct LocalNotification
{
    std::int64_t fireTime = 0; // seconds since 1970
    std::int32_t badge = 0;
    std::string body;
    bool hasUserInfo = false;  // name and data travel only in a user-info record
    std::string name;          // user info "name", empty when absent
    std::string data;          // user info "data", empty when absent
};

// Stands in for the system's local-notification service: keeps the scheduled
// notifications and the icon's badge in a file (the caches folder by default), and
// "delivers" a due notification by logging it and dropping it.
class NotificationScheduler
{
public:
    // The scheduler of the process, kept in <caches>/notifications.json.
    static NotificationScheduler& Get();
    // A scheduler over its own file, replaced whole at each change with the last
    // readable one kept as "<path>.bak"; a call that changes nothing writes nothing (the
    // game clears the badge and the schedule at every start and every return, and each
    // durable replace waits for the disk twice). A missing or malformed file (logged with
    // the file and what is wrong) falls back to the backup, else starts empty.
    explicit NotificationScheduler(std::string _path);

    // Whether the user lets notifications through: the setting
    // KELVANE_NOTIFICATIONS=off refuses them; otherwise they are on.
    static bool AreEnabled();

    void Schedule(const LocalNotification& _notification);
    void CancelAll();
    // The first scheduled one whose user-info name equals the name; an empty name does nothing.
    void CancelFirstNamed(const std::string& _name);
    void SetBadge(std::int32_t _badge);
    std::int32_t GetBadge() const { return m_badge; }
    const std::vector<LocalNotification>& GetScheduled() const { return m_scheduled; }
    // Logs and drops every notification due at _now; returns how many.
    std::size_t DeliverDue(std::int64_t _now);

private:
    void Load();
    void Save() const;

    std::string m_path;
    std::vector<LocalNotification> m_scheduled;
    std::int32_t m_badge = 0;
};

} // namespace Kelvane::Platform
