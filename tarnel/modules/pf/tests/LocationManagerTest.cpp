/*
 * Drives pf::LocationManager with positions and failures taken from the KELVANE_LOCATION setting,
 * which holds a fixed position, a word such as "denied", or the path of a script. The main run
 * loop is on a manual clock, so script lines take effect only when a test advances it. Reports
 * pass from the manager to the listeners of m_owner, and both listeners write to one shared log,
 * which therefore also shows the order in which they were told. Errors that listeners do not hear
 * are checked through the log lines of the location code.
 */
#include "platform/services/RunLoop.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/pf/LocationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Kelvane::Platform::LocationSource;
using Kelvane::Platform::RunLoop;

// Turns each callback into one line of text that starts with the listener's name. The log is held
// by reference and must outlive the listener.
struct Heard : pf::LocationListener {
    explicit Heard(std::string _name, std::vector<std::string>& _log) : name(std::move(_name)), log(_log) {}
    void onLocationError() override { log.push_back(name + " error"); }
    void onLocationChanged(const pf::GeoCoordinate& _c) override
    {
        // std::to_string writes six decimals, and seven characters are kept: 52.52 becomes
        // "52.5200" and 1 becomes "1.00000".
        log.push_back(name + " at " + std::to_string(_c.latitude).substr(0, 7));
    }
    void onRegionEntered(const pf::GeoRegion& _r) override
    {
        log.push_back(name + " entered " + std::to_string(_r.id) + " r" + std::to_string(_r.radius));
    }
    void onRegionExited(const pf::GeoRegion& _r) override { log.push_back(name + " left " + std::to_string(_r.id)); }
    std::string name;
    std::vector<std::string>& log;
};

// The location glue's log lines while it lives.
struct LogLines : lang::log::Listener {
    // The log keeps a pointer to this object, so the destructor has to take it back before the
    // object goes.
    LogLines() { lang::log::addListener(this); }
    ~LogLines() override { lang::log::removeListener(this); }
    void onLog(const lang::log::Record& _record) override
    {
        if (_record.tag == "pf/Location" && _record.level == lang::log::Error)
            lines.push_back(_record.message);
    }
    std::vector<std::string> lines;
};

// Positions from a script on the manual clock; two listeners in order.
class LocationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before a manager is started, so that its script is timed by the manual clock
        // and not by real time.
        RunLoop::Main().UseManualClock(0.0);
        m_owner.m_listeners = {&m_first, &m_second};
    }
    void TearDown() override
    {
        ::unsetenv("KELVANE_LOCATION");
        // An empty value ends the manual clock, so that tests outside this fixture get the usual
        // one back.
        RunLoop::Main().UseManualClock(std::nullopt);
        std::filesystem::remove(m_script);
    }
    void Script(const std::string& _lines)
    {
        // Opening the stream empties the file, so a test can write several scripts one after
        // another. The temporary stream is closed at the end of this statement, before the setting
        // names the file.
        std::ofstream(m_script) << _lines;
        ::setenv("KELVANE_LOCATION", m_script.c_str(), 1);
    }

    std::filesystem::path m_script = std::filesystem::temp_directory_path() / ("where-" + std::to_string(getpid()));
    // Declared before the two listeners because they hold references to it.
    std::vector<std::string> m_log;
    Heard m_first{"a", m_log};
    Heard m_second{"b", m_log};
    pf::LocationImpl m_owner;
};

TEST_F(LocationManagerTest, ANewManagerKnowsNothingUntilAPositionArrives)
{
    ::unsetenv("KELVANE_LOCATION");
    EXPECT_FALSE(pf::LocationManager::isSupported());
    pf::LocationManager unknown;
    EXPECT_EQ(unknown.getStatus(), 0);
    // 1000 lies outside the range of both latitude and longitude, so it cannot be mistaken for a
    // real position.
    EXPECT_EQ(unknown.currentLocation()->latitude, 1000.0);
    EXPECT_EQ(unknown.currentLocation()->longitude, 1000.0);

    ::setenv("KELVANE_LOCATION", "52.52,13.405", 1);
    EXPECT_TRUE(pf::LocationManager::isSupported());
    pf::LocationManager fixed(1.0f, 1, &m_owner);
    // The fixed position can be read at once, but the status stays 0 until updates have started
    // and the first position has been delivered.
    EXPECT_EQ(fixed.getStatus(), 0);
    EXPECT_DOUBLE_EQ(fixed.currentLocation()->latitude, 52.52);
    fixed.startUpdating();
    // Advancing by nothing still runs what is already due, which delivers the first position.
    RunLoop::Main().AdvanceClock(0.0);
    EXPECT_EQ(fixed.getStatus(), 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a at 52.5200", "b at 52.5200"}));
    fixed.stopUpdating();
    EXPECT_EQ(fixed.getStatus(), 0);
}

TEST_F(LocationManagerTest, DistanceFilterAndAccuracyLevelsMapToThePlatformsValues)
{
    pf::LocationManager manager;
    EXPECT_EQ(manager.m_locManager().GetDesiredAccuracy(), LocationSource::kAccuracyHundredMeters);
    EXPECT_EQ(manager.m_locManager().GetDistanceFilter(), 100.0);
    // A filter of 0.5 m becomes "no filter", while 1 m and more are passed on unchanged.
    const std::pair<float, double> filters[] = {{0.5f, LocationSource::kDistanceFilterNone}, {1.0f, 1.0}, {250.0f, 250.0}};
    for (const auto& [given, set] : filters) {
        manager.setDistanceFilter(given);
        EXPECT_EQ(manager.m_locManager().GetDistanceFilter(), set) << given;
    }
    // Levels 0 to 2 go from coarse to best. The unknown level 7 gets the hundred metres of level
    // 1, which is also what a new manager starts with.
    const std::pair<int32_t, double> levels[] = {{0, LocationSource::kAccuracyKilometer},
                                                 {1, LocationSource::kAccuracyHundredMeters},
                                                 {2, LocationSource::kAccuracyBest},
                                                 {7, LocationSource::kAccuracyHundredMeters}};
    for (const auto& [level, accuracy] : levels) {
        manager.setAccuracy(level);
        EXPECT_EQ(manager.m_locManager().GetDesiredAccuracy(), accuracy) << level;
    }
}

TEST_F(LocationManagerTest, PositionsCloserThanTheFilterAreNotReported)
{
    // 0.001 degrees of latitude is about 111 m.
    Script("0 10.000 20\n1 10.0005 20\n2 10.001 20\nnot a line\n3 10.003 20\n");
    pf::LocationManager manager(100.0f, 1, &m_owner);
    m_owner.m_listeners = {&m_first};
    manager.startUpdating();
    RunLoop::Main().AdvanceClock(5.0);
    // Distance is measured from the last reported position, not the last one read. 10.0005 is
    // about 55 m from 10.000 and is dropped; 10.001 is about 111 m from 10.000 and is reported,
    // although it is only 55 m past the dropped one. The line that is no position is skipped
    // without ending the script.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a at 10.0000", "a at 10.0010", "a at 10.0030"}));
}

TEST_F(LocationManagerTest, ARegionIsMonitoredUnderItsDecimalIdAndReportedBackWithWholeMetres)
{
    const LocationSource::CircularRegion circle = pf::LocationManager::toCLCircularRegion({42, 10.0, 20.0, 150});
    EXPECT_EQ(circle.identifier, "42");
    EXPECT_EQ(circle.radius, 150.0);
    // The radius loses its fraction and is not rounded: 150.9 becomes 150.
    const pf::GeoRegion back = pf::LocationManager::toRegion({"42", 10.0, 20.0, 150.9});
    EXPECT_EQ(back.id, 42);
    EXPECT_EQ(back.radius, 150);
    EXPECT_EQ(pf::LocationManager::toRegion({"home", 0, 0, 1}).id, 0);
    // An identifier that is no number gives id 0, and one too large for 32 bits gives the largest
    // 32-bit value.
    EXPECT_EQ(pf::LocationManager::toRegion({"99999999999", 0, 0, 1}).id, 2147483647);

    // 0.01 degrees of latitude is about 1.1 km, so the script starts outside the 150 m circle,
    // moves to its centre and leaves again. Starting outside is not reported as an exit, and
    // region 7, 40 degrees away, stays silent.
    Script("0 10.01 20\n1 10.0 20\n2 10.01 20\n");
    pf::LocationManager manager(1.0f, 2, &m_owner);
    manager.startMonitoringForRegions({{42, 10.0, 20.0, 150}, {7, 50.0, 20.0, 10}});
    EXPECT_EQ(manager.numOfMonitoredRegions(), 2);
    RunLoop::Main().AdvanceClock(3.0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a entered 42 r150", "b entered 42 r150", "a left 42", "b left 42"}));
    manager.stopMonitoringAllRegions();
    EXPECT_EQ(manager.numOfMonitoredRegions(), 0);
}

TEST_F(LocationManagerTest, ADeniedPermissionStopsUpdatesAndTellsEveryListenerOnce)
{
    ::setenv("KELVANE_LOCATION", "denied", 1);
    pf::LocationManager manager(1.0f, 1, &m_owner);
    manager.startUpdating();
    RunLoop::Main().AdvanceClock(1.0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a error", "b error"}));
    EXPECT_EQ(manager.getStatus(), 0);
}

TEST_F(LocationManagerTest, OtherErrorsOnlyResetTheStatus)
{
    Script("0 1 2\n1 error 0\n2 3 4\n");
    pf::LocationManager manager(1.0f, 1, &m_owner);
    m_owner.m_listeners = {&m_first};
    manager.startUpdating();
    // The clock stands at 1.5, after the error at 1 and before the position at 2. The next step
    // takes it to 2.5, and the new position sets the status back to 1: this error does not end the
    // updates.
    RunLoop::Main().AdvanceClock(1.5);
    EXPECT_EQ(manager.getStatus(), 0);
    RunLoop::Main().AdvanceClock(1.0);
    EXPECT_EQ(manager.getStatus(), 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a at 1.00000", "a at 3.00000"}));
}

// The failures a real service has, from the setting: access withdrawn after a fix, a service
// that finds no position, another error after a fix, and regions it cannot monitor.
TEST_F(LocationManagerTest, TheServicesFailuresReachTheListenersOrOnlyTheLog)
{
    std::vector<pf::GeoRegion> tooMany;
    // The "<=" makes one region more than the limit. With the limit of 20 the ids run from 0 to
    // 20, and the last one, 20, is the one refused.
    for (int64_t id = 0; id <= pf::LocationManager::maxNumOfMonitoredRegions(); ++id)
        tooMany.push_back({id, 10.0, 20.0 + double(id), 100});
    struct Case {
        const char* name;
        const char* script; // a script, or the setting itself
        std::vector<pf::GeoRegion> regions;
        std::vector<std::string> heard;
        int32_t status;
        int32_t monitored;
        std::vector<std::string> logged;
    };
    // "error 1" is denied access, which listeners hear and which ends the updates, so the position
    // at second 2 is missing from the first case. "error 0" is an unknown location, which only
    // reaches the log. In the last case a radius of 0, a radius of 300000 and a latitude of 95 are
    // refused one by one, and region 8 is still monitored.
    const Case cases[] = {
        {"denied after a fix", "0 1 2\n1 error 1\n2 3 4\n", {},
         {"a at 1.00000", "b at 1.00000", "a error", "b error"}, 0, 0, {"Error: location access denied"}},
        {"unavailable", nullptr, {}, {}, 0, 0, {"Error: location unknown"}},
        {"another error after a fix", "0 1 2\n1 error 0\n", {}, {"a at 1.00000", "b at 1.00000"}, 0, 0,
         {"Error: location unknown"}},
        {"more regions than the limit", "0 1 2\n", tooMany, {"a at 1.00000", "b at 1.00000"}, 1, 20,
         {"monitoringDidFailForRegion: 20"}},
        {"regions out of range", "0 1 2\n",
         {{5, 10.0, 20.0, 0}, {6, 10.0, 20.0, 300000}, {7, 95.0, 20.0, 100}, {8, 10.0, 20.0, 100}},
         {"a at 1.00000", "b at 1.00000"}, 1, 1,
         {"monitoringDidFailForRegion: 5", "monitoringDidFailForRegion: 6", "monitoringDidFailForRegion: 7"}},
    };
    for (const Case& c : cases) {
        m_log.clear();
        if (c.script)
            Script(c.script);
        else
            ::setenv("KELVANE_LOCATION", "unavailable", 1);
        // Created before the manager, because refused regions are logged as soon as monitoring
        // starts. It is also destroyed after the manager, so it hears everything the manager logs.
        LogLines log;
        pf::LocationManager manager(1.0f, 1, &m_owner);
        manager.startMonitoringForRegions(c.regions);
        manager.startUpdating();
        RunLoop::Main().AdvanceClock(3.0);
        EXPECT_EQ(m_log, c.heard) << c.name;
        EXPECT_EQ(manager.getStatus(), c.status) << c.name;
        EXPECT_EQ(manager.numOfMonitoredRegions(), c.monitored) << c.name;
        EXPECT_EQ(log.lines, c.logged) << c.name;
    }
}

} // namespace
