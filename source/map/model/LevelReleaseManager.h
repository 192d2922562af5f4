#pragma once
#include "engine/Signals/SignalListener.h"

#include <json/value.h>

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// One step of the release schedule: from releaseTime (server seconds since 1970) on, the
// main map's levels up to newMaxLevel are released (-1: every level).
struct LevelReleaseEntry {
    uint32_t releaseTime = 0;
    int32_t newMaxLevel = -1;
};

// How far the main map's levels are released at the present server time, and whether hard
// levels show as hard. The schedule is "level_release_data" of the remote settings
// ([{"release_time": 1700000000, "new_max_level": 450}, ...]), "show_hard_levels" the hard
// flag (true unless a JSON boolean says otherwise). One per process, made on first use; it
// re-reads the schedule whenever the remote settings change and picks its entry again at
// every server time the time service reports, the device clock standing in until one is
// known. Main thread only.
class LevelReleaseManager : public Crosslane_Legacy::SignalListener {
public:
    static LevelReleaseManager* GetInstance();
    // Deletes the manager; the next GetInstance makes a new one over the services then present.
    static void Release();

    // The highest released level number; -1 releases every level.
    int32_t GetMaxLevel() const { return m_current.newMaxLevel; }
    bool ShowHardLevels() const { return m_showHardLevels; }

    // The schedule and the hard flag of the settings root; then a time is applied: the
    // server time when known; none yet while online and signed in (the time service is
    // asked, its answer applies); else the device time.
    void ReadSettings(const Json::Value& _settings);
    // The latest entry released at _serverTime comes in force.
    void OnServerTime(uint32_t _serverTime);

private:
    LevelReleaseManager();
    ~LevelReleaseManager();
    LevelReleaseManager(const LevelReleaseManager&) = delete;
    LevelReleaseManager& operator=(const LevelReleaseManager&) = delete;

    void OnSettingsChanged();

    static LevelReleaseManager* s_instance;

    // Latest first; the default {0, -1} last.
    std::vector<LevelReleaseEntry> m_entries;
    LevelReleaseEntry m_current;
    uint32_t m_serverTimeAtSync = 0;
    int32_t m_deviceTimeAtSync = 0;
    bool m_showHardLevels = true;
};

} // namespace Kelvane::Fizzgrove
