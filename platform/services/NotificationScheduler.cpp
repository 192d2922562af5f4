/*
 * Holds a list of notifications and a badge number in memory and mirrors both to a JSON file. The
 * constructor loads the file once; from then on memory leads, and a method that changes something
 * ends in Save, which writes the whole state again. ReadSchedule serves both directions: Load uses
 * it to choose between the file and its backup, Save to decide whether the present file may become
 * the backup. Nothing is delivered by a timer here: DeliverDue has to be called with the current
 * time.
 */
#include "platform/services/NotificationScheduler.h"

#include "platform/device/Device.h"
#include "platform/device/DurableFile.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace Kelvane::Platform {

namespace {

constexpr const char* kBackupSuffix = ".bak";

void Report(const std::string& _path, const std::string& _what)
{
    std::fprintf(stderr, "ERROR: %s: %s\n", _path.c_str(), _what.c_str());
}

// On false, _out may be partly filled and must be dropped, as Load does. A missing member reads as
// null, so it fails the type checks like a wrong type; isObject comes first because looking up a
// member of a number or string throws.
bool ReadNotification(const Json::Value& _value, LocalNotification& _out)
{
    if (!_value.isObject() || !_value["fireTime"].isInt64() || !_value["badge"].isInt() || !_value["body"].isString())
        return false;
    _out.fireTime = _value["fireTime"].asInt64();
    _out.badge = _value["badge"].asInt();
    _out.body = _value["body"].asString();
    const Json::Value& info = _value["userInfo"];
    _out.hasUserInfo = info.isObject();
    // No user info at all is valid and leaves name and data empty. An empty object is valid too,
    // but sets hasUserInfo.
    if (info.isNull())
        return true;
    if (!info.isObject() || (info.isMember("name") && !info["name"].isString())
        || (info.isMember("data") && !info["data"].isString()))
        return false;
    _out.name = info.get("name", "").asString();
    _out.data = info.get("data", "").asString();
    return true;
}

// The file's schedule; nothing when the file is missing, and a malformed one is
// reported by name.
std::optional<Json::Value> ReadSchedule(const std::string& _path)
{
    std::ifstream file(_path);
    if (!file)
        return std::nullopt;
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    bool parsed = false;
    try {
        parsed = Json::parseFromStream(builder, file, &root, &errors);
    } catch (const Json::Exception& exception) {
        // Thrown past the reader's nesting limit.
        errors = exception.what();
    }
    if (!parsed) {
        Report(_path, "not JSON (" + errors + "); its notifications are not read");
        return std::nullopt;
    }
    // Only the outer shape is checked here, so one bad notification does not cost the whole file;
    // Load judges the entries one by one.
    if (!root.isObject() || !root["badge"].isInt() || !root["notifications"].isArray()) {
        Report(_path, "no \"badge\" number or \"notifications\" list; its notifications are not read");
        return std::nullopt;
    }
    return root;
}

} // namespace

NotificationScheduler& NotificationScheduler::Get()
{
    // Built at the first call, which therefore also reads the file.
    static NotificationScheduler s_scheduler(GetCachesFolder() + "/notifications.json");
    return s_scheduler;
}

NotificationScheduler::NotificationScheduler(std::string _path) : m_path(std::move(_path))
{
    Load();
}

bool NotificationScheduler::AreEnabled()
{
    const char* setting = std::getenv("KELVANE_NOTIFICATIONS");
    return setting == nullptr || std::string(setting) != "off";
}

void NotificationScheduler::Schedule(const LocalNotification& _notification)
{
    m_scheduled.push_back(_notification);
    Save();
}

void NotificationScheduler::CancelAll()
{
    if (m_scheduled.empty())
        return;
    m_scheduled.clear();
    Save();
}

void NotificationScheduler::CancelFirstNamed(const std::string& _name)
{
    // An absent name is stored as empty, so an empty search would match a notification whose user
    // info has no name.
    if (_name.empty())
        return;
    for (auto it = m_scheduled.begin(); it != m_scheduled.end(); ++it) {
        if (it->hasUserInfo && it->name == _name) {
            m_scheduled.erase(it);
            Save();
            return;
        }
    }
}

void NotificationScheduler::SetBadge(std::int32_t _badge)
{
    if (_badge == m_badge)
        return;
    m_badge = _badge;
    Save();
}

// Works on the caller's clock, in the same unit as fireTime. A notification with fireTime equal to
// _now is due. They go out in list order, not by fireTime, so the badge ends as the last nonzero
// one in the list.
std::size_t NotificationScheduler::DeliverDue(std::int64_t _now)
{
    std::size_t delivered = 0;
    for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
        if (it->fireTime > _now) {
            ++it;
            continue;
        }
        std::printf("notification: %s\n", it->body.c_str());
        // Zero means the notification carries no badge, so the current one stays; SetBadge(0) is
        // the way to clear it.
        if (it->badge != 0)
            m_badge = it->badge;
        // erase returns the element after the removed one, so the loop must not advance again.
        it = m_scheduled.erase(it);
        ++delivered;
    }
    // One write covers the whole batch, and a call that finds nothing due leaves the file alone.
    if (delivered > 0)
        Save();
    return delivered;
}

void NotificationScheduler::Load()
{
    std::optional<Json::Value> root = ReadSchedule(m_path);
    if (!root) {
        root = ReadSchedule(m_path + kBackupSuffix);
        if (!root)
            return;
        // A missing file is silent in ReadSchedule, so this line appears only when a file is there
        // but could not be used. With neither file nor backup, the defaults stay: no
        // notifications, badge 0.
        if (std::filesystem::exists(m_path))
            Report(m_path, "using its backup");
    }
    m_badge = (*root)["badge"].asInt();
    const Json::Value& list = (*root)["notifications"];
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        LocalNotification notification;
        if (ReadNotification(list[i], notification))
            m_scheduled.push_back(notification);
        else
            Report(m_path, "notification " + std::to_string(i) + " is malformed; skipped");
    }
}

void NotificationScheduler::Save() const
{
    Json::Value root(Json::objectValue);
    root["badge"] = m_badge;
    Json::Value& list = root["notifications"] = Json::Value(Json::arrayValue);
    for (const LocalNotification& notification : m_scheduled) {
        Json::Value entry(Json::objectValue);
        entry["fireTime"] = Json::Int64(notification.fireTime);
        entry["badge"] = notification.badge;
        entry["body"] = notification.body;
        // The record is written even when both strings are empty, so that hasUserInfo is still
        // true after a reload.
        if (notification.hasUserInfo) {
            Json::Value info(Json::objectValue);
            if (!notification.name.empty())
                info["name"] = notification.name;
            if (!notification.data.empty())
                info["data"] = notification.data;
            entry["userInfo"] = info;
        }
        list.append(entry);
    }
    Json::StreamWriterBuilder writer;
    const std::string text = Json::writeString(writer, root);
    // Only a readable file becomes the backup: a damaged one must not replace a good backup.
    std::string error;
    // The current file is parsed again at each save for this check. A failed write is only
    // reported: the change stays in memory, and the next save writes the full state again.
    if (!ReplaceFileDurably(m_path, text.data(), text.size(), ReadSchedule(m_path).has_value(), error))
        Report(m_path, error + "; the schedule is kept in memory only");
}

} // namespace Kelvane::Platform
