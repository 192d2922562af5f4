/*
 * Turns the remote settings' release schedule into one entry in force, from which the header's
 * getters answer. ReadSettings rebuilds and sorts the list, then either applies a known time
 * through OnServerTime or asks the time service, whose signal calls OnServerTime later.
 * OnServerTime copies the chosen entry into m_current, so the getters keep answering while the
 * list is rebuilt or a time is awaited. Services are looked up at each use and may be null.
 */
#include "source/map/model/LevelReleaseManager.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/TimeService.h"
#include "engine/Core/Time.h"
#include "source/state/ConnectionManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::ServiceManager;

// A JSON integer, not a real that happens to be whole.
bool IsInteger(const Json::Value& _value)
{
    return _value.type() == Json::intValue || _value.type() == Json::uintValue;
}

template <typename T>
T* FindReleaseService()
{
    return ServiceManager::GetInstance()->GetService<T>();
}

} // namespace

LevelReleaseManager* LevelReleaseManager::s_instance = nullptr;

LevelReleaseManager* LevelReleaseManager::GetInstance()
{
    if (s_instance == nullptr)
        s_instance = new LevelReleaseManager();
    return s_instance;
}

void LevelReleaseManager::Release()
{
    delete s_instance;
    // Cleared so that GetInstance builds a new manager instead of returning the deleted one.
    s_instance = nullptr;
}

LevelReleaseManager::LevelReleaseManager()
{
    // The signals are connected before the first ReadSettings, which may request a time whose
    // answer comes through onTimeSynced.
    auto* remote = FindReleaseService<Crosslane_Legacy::RemoteSettingsService>();
    if (remote != nullptr)
        remote->onSettingsChanged.Connect({this, &LevelReleaseManager::OnSettingsChanged});
    if (auto* time = FindReleaseService<Crosslane_Legacy::TimeService>())
        time->onTimeSynced.Connect({this, &LevelReleaseManager::OnServerTime});
    ReadSettings(remote != nullptr ? remote->GetSettings() : Json::Value::nullSingleton());
}

// The signals let go of a destroyed listener themselves.
LevelReleaseManager::~LevelReleaseManager() = default;

void LevelReleaseManager::OnSettingsChanged()
{
    const auto* remote = FindReleaseService<Crosslane_Legacy::RemoteSettingsService>();
    ReadSettings(remote != nullptr ? remote->GetSettings() : Json::Value::nullSingleton());
}

void LevelReleaseManager::ReadSettings(const Json::Value& _settings)
{
    m_entries.clear();
    const Json::Value& hard = _settings.isObject() ? _settings["show_hard_levels"] : Json::Value::nullSingleton();
    m_showHardLevels = hard.isBool() ? hard.asBool() : true;
    const Json::Value& schedule =
        _settings.isObject() ? _settings["level_release_data"] : Json::Value::nullSingleton();
    if (schedule.isArray()) {
        for (const Json::Value& element : schedule) {
            // A null element still counts, as an entry with the default values; other non-objects
            // are skipped.
            if (!element.isObject() && !element.isNull())
                continue;
            LevelReleaseEntry entry;
            const Json::Value& time = element.isObject() ? element["release_time"] : Json::Value::nullSingleton();
            const Json::Value& level = element.isObject() ? element["new_max_level"] : Json::Value::nullSingleton();
            // Both tests are needed: IsInteger turns down a real such as 1700000000.0, isUInt a
            // negative or too large number. A rejected time stays 0, which counts as already
            // released.
            if (IsInteger(time) && time.isUInt())
                entry.releaseTime = time.asUInt();
            if (IsInteger(level) && level.isInt())
                entry.newMaxLevel = level.asInt();
            m_entries.push_back(entry);
        }
    }
    // Latest first, so the first match in OnServerTime is the newest released entry; stable, so of
    // equal times the one listed first wins. With times 100 and 200, a server time of 150 picks
    // the entry of 100.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const LevelReleaseEntry& _a, const LevelReleaseEntry& _b) {
                         return _a.releaseTime > _b.releaseTime;
                     });
    // Last, so an entry of time 0 from the settings wins over it.
    m_entries.push_back({0, -1});

    auto* time = FindReleaseService<Crosslane_Legacy::TimeService>();
    if (time != nullptr && time->IsSynced()) {
        OnServerTime(time->GetServerTime());
        return;
    }
    const auto* connectivity = FindReleaseService<Crosslane_Legacy::ConnectivityService>();
    if (time != nullptr && connectivity != nullptr && connectivity->IsConnected()
        && ConnectionManager::GetInstance().IsConnected()) {
        // The answer arrives through the time signal.
        time->RequestTime();
        return;
    }
    OnServerTime(uint32_t(Engine::Time::Now()));
}

void LevelReleaseManager::OnServerTime(uint32_t _serverTime)
{
    m_serverTimeAtSync = _serverTime;
    m_deviceTimeAtSync = int32_t(Engine::Time::Now());
    // The closing entry of time 0 matches every unsigned time, so the loop always finds one.
    for (const LevelReleaseEntry& entry : m_entries) {
        if (entry.releaseTime <= _serverTime) {
            m_current = entry;
            return;
        }
    }
}

} // namespace Kelvane::Fizzgrove
