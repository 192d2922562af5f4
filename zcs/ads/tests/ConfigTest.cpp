/*
 * Checks the parameters sent with ad requests and the list of installed games that feeds them. A
 * tracker takes the game list from a record in the registry or, when that is missing or too old,
 * from the backend, and keeps the games whose scheme counts as installed. The fixture empties the
 * record and fixes the installed schemes before each test, so a test's outcome depends on the
 * record, backend answer or fault it sets up itself. Requests are counted at the backend and
 * warnings are counted in the log, which shows when nothing was asked or an error was swallowed.
 */
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/ads/InstallTracker.h"
#include "zcs/ads/tests/AdsCloudFixture.h"
#include "zcs/core/Exception.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zcs::ads {
namespace {

using Strings = std::vector<std::string>;

// Keeps order and duplicates, so tests can check both a name's position and how often it occurs.
std::vector<std::string> namesOf(const Config::Parameters& _parameters)
{
    std::vector<std::string> names;
    for (const auto& parameter : _parameters)
        names.push_back(parameter.first);
    return names;
}

// Gives the first match. The "(none)" result tells an absent parameter from one that is present
// but empty.
std::string valueOf(const Config::Parameters& _parameters, const std::string& _name)
{
    for (const auto& [name, value] : _parameters)
        if (name == _name)
            return value;
    return "(none)";
}

// The tracked-games record starts empty and only the listed schemes count as installed.
class ConfigTest : public testing::AdsCloudFixture {
protected:
    void SetUp() override
    {
        AdsCloudFixture::SetUp();
        // The registry is shared by the tests of a process; a record left by an earlier one could
        // be used in place of a fetch.
        storeRecord(util::JSON());
        ::setenv("KELVANE_INSTALLED_APPS", "ascheme,cscheme", 1);
    }
    void TearDown() override
    {
        ::unsetenv("KELVANE_INSTALLED_APPS");
        AdsCloudFixture::TearDown();
    }
    static void storeRecord(const util::JSON& _record)
    {
        util::RegistryAccessor accessor;
        util::RegistryAccessor::getRegistry()["ads"]["installTracker"] = _record;
    }
    static util::JSON storedRecord()
    {
        util::RegistryAccessor accessor;
        return util::RegistryAccessor::getRegistry()["ads"]["installTracker"];
    }
    // Refreshes through a tracker of the given identity; the list it hands over.
    std::string refresh(InstallTracker& _tracker)
    {
        // Optional, because an empty list is a valid answer and must not look like no answer yet.
        std::optional<std::string> apps;
        _tracker.refreshInstalledAppsList([&](const std::string& _apps) { apps = _apps; });
        EXPECT_TRUE(pumpUntil([&] { return apps.has_value(); }));
        return apps.value_or("(none)");
    }
    static util::JSON record(const std::string& _text) { return util::JSON::parse(_text); }
};

TEST_F(ConfigTest, ParametersEndWithTheSessionAndDirectAdCountersAndCarryCustomOnesOnceSet)
{
    auto config = makeConfig();
    Config::Parameters parameters = config->getParameters("p");
    Strings names = namesOf(parameters);
    EXPECT_EQ(std::count(names.begin(), names.end(), "cs"), 0) << "no custom parameter yet";
    EXPECT_EQ(std::count(names.begin(), names.end(), "ia"), 1);
    EXPECT_EQ(valueOf(parameters, "ia"), "");
    EXPECT_EQ(names.back(), "si");
    EXPECT_EQ(std::count(names.begin(), names.end(), "sd"), 0);
    config->sessionStarted();
    names = namesOf(config->getParameters("p"));
    // Starting the session puts "sd" directly before "si", which stays last.
    EXPECT_EQ(names.end()[-2], "sd");
    EXPECT_EQ(names.back(), "si");

    config->setCustomParameters({{"k", "1"}});
    // Setting adds but does not overwrite: "k" stays "1" from the first call, and "m" is new.
    config->setCustomParameters({{"k", "2"}, {"m", "x"}});
    // Placement values do win over global ones: for "q", "k" becomes "q", "m" comes from the
    // global set and "z" is its own.
    config->setPlacementCustomParameters("q", {{"k", "q"}, {"z", "9"}});
    EXPECT_EQ(valueOf(config->getParameters("p"), "cs"), R"({"k":"1","m":"x"})") << "a set key keeps its value";
    EXPECT_EQ(valueOf(config->getParameters("q"), "cs"), R"({"k":"q","m":"x","z":"9"})");
    EXPECT_EQ(valueOf(config->getParameters("p"), "cs"), R"({"k":"1","m":"x"})") << "the global one is unchanged";

    config->mergeDeviceParameters();
    // From here a call no longer adds to the earlier ones: "k" takes the new value, "m" is gone
    // and the device's "ppi" is there.
    config->setCustomParameters({{"k", "3"}});
    const util::JSON custom = util::JSON::parse(valueOf(config->getParameters("p"), "cs"));
    EXPECT_EQ(custom.getString("k"), "3") << "after the merge each call starts from the device's parameters";
    EXPECT_FALSE(custom.hasKey("m"));
    EXPECT_TRUE(custom.hasKey("ppi"));
}

TEST_F(ConfigTest, ANullIdentityThrowsAndAsksNothing)
{
    EXPECT_THROW(Config(nullptr, *m_service, nullptr), zcs::Exception);
    EXPECT_EQ(logged("Identity cannot be null when creating Ads manager").size(), 1u);
    // Leaves time for a stray request to arrive; reading the count at once could miss it.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(backend().requestCount("/ads/1.0/gameList"), 0);
}

TEST_F(ConfigTest, TheConfigurationIsReadyEvenWhenTheGameListFails)
{
    // The fault must be in place before the configuration is made, since making it fetches the
    // list.
    backend().addFault("/ads/1.0/gameList", answer(500, "down"));
    auto config = makeConfig();
    EXPECT_EQ(valueOf(config->getParameters("p"), "ia"), "");
    EXPECT_EQ(logged("Failed to fetch tracked apps").size(), 1u);
}

TEST_F(ConfigTest, TheGameListIsFetchedAndKeptForItsTimeToLive)
{
    ASSERT_TRUE(backend().client()->Put(
        "/_control/ads/gameList",
        R"({"gameCount":3,"game_0":{"name":"A","scheme":"ascheme"},"game_1":{"name":"B","scheme":"bscheme"},)"
        R"("game_2":{"name":"C","scheme":"cscheme"},"ttl":24})",
        "text/plain"));
    InstallTracker tracker(m_session, *m_service);
    // B is dropped because "bscheme" is not among the installed schemes set in SetUp.
    EXPECT_EQ(refresh(tracker), "A,C");
    EXPECT_EQ(backend().requestCount("/ads/1.0/gameList"), 1);
    const util::JSON stored = storedRecord();
    ASSERT_TRUE(stored.hasKey("ts"));
    EXPECT_NEAR(stored["ts"].asNumber().d, double(std::time(nullptr)), 60.0);

    // Stored 23 hours ago with a day to live: no request. A time to live of 0: a request each time.
    const int64_t hoursAgo23 = int64_t(std::time(nullptr)) - 23 * 3600;
    // The ttl counts hours, so an age of 23 is within 24. Negative and huge values also lead to a
    // request; a huge one does not keep the record for ever.
    const struct {
        int64_t ttl;
        int64_t requests;
    } cases[] = {{24, 0}, {0, 1}, {-5, 1}, {99999999, 1}};
    for (const auto& item : cases) {
        // This record names A alone while the backend lists A and C, so the result itself tells
        // which source was used.
        util::JSON kept = record(R"({"gameCount":1,"game_0":{"name":"A","scheme":"ascheme"}})");
        kept["ttl"] = util::JSON(item.ttl);
        kept["ts"] = util::JSON(hoursAgo23);
        storeRecord(kept);
        // The counts add up across requests, so each case starts from zero.
        backend().resetRequestCounts();
        EXPECT_EQ(refresh(tracker), item.requests == 0 ? "A" : "A,C") << "ttl " << item.ttl;
        EXPECT_EQ(backend().requestCount("/ads/1.0/gameList"), item.requests) << "ttl " << item.ttl;
    }
}

TEST_F(ConfigTest, BeforeTheLoginTheTrackerWaitsLongerEachTimeAndAsksNothing)
{
    InstallTracker tracker(sessionWithoutTokens(), *m_service);
    bool answered = false;
    tracker.refreshInstalledAppsList([&](const std::string&) { answered = true; });
    // The first attempt is made by the refresh call itself, at time 0.
    std::vector<double> attempts{0.0};
    std::size_t seen = logged("Session login not yet done").size();
    constexpr float kStep = 0.25f;
    // Waits of 2, 4 and 8 seconds end at 14, or at 14.75 with a step of slack each. Stopping at
    // 15.5 catches those three retries and ends well before a further doubled wait of 16 could.
    // Steps of 0.25 add up exactly in binary, so the comparisons below need no tolerance.
    for (double now = 0.0; now < 15.5; now += kStep) {
        lang::event::EventProcessor::updateDefault(kStep);
        if (const std::size_t count = logged("Session login not yet done").size(); count > seen) {
            // The update has already moved time to the end of this step.
            attempts.push_back(now + kStep);
            seen = count;
        }
    }
    // Each wait runs from the update after the attempt: a step's slack.
    ASSERT_EQ(attempts.size(), 4u);
    const double waits[] = {2.0, 4.0, 8.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(attempts[i + 1] - attempts[i], waits[i]);
        EXPECT_LE(attempts[i + 1] - attempts[i], waits[i] + kStep);
    }
    EXPECT_FALSE(answered);
    EXPECT_EQ(backend().requestCount("/ads/1.0/gameList"), 0);
    // The refresh is still waiting here, and its callback refers to a local of this test.
    m_service->disconnectCallbacks();
}

TEST_F(ConfigTest, ABadGameEntryEndsTheListWithAWarning)
{
    InstallTracker tracker(m_session, *m_service);
    // An entry without a scheme ends the list, so C after it is not reached; a complete entry that
    // is not installed is merely skipped. With a count of 5000, A is kept and the walk stops at
    // the absent game_1.
    const struct {
        const char* record;
        const char* apps;
    } cases[] = {
        {R"({"gameCount":3,"game_0":{"name":"A","scheme":"ascheme"},"game_1":{"name":"B"},)"
         R"("game_2":{"name":"C","scheme":"cscheme"}})",
         "A"},
        {R"({"gameCount":2,"game_0":{"name":"X","scheme":"xscheme"},"game_1":{"name":"C","scheme":"cscheme"}})", "C"},
        {R"({"gameCount":-1,"game_0":{"name":"A","scheme":"ascheme"}})", ""},
        {R"({"gameCount":"two"})", ""},
        {R"({"gameCount":1e300,"game_0":{"name":"A","scheme":"ascheme"}})", ""},
        {R"({"gameCount":5000,"game_0":{"name":"A","scheme":"ascheme"}})", "A"},
    };
    for (const auto& item : cases) {
        // Each update replaces the list: the second case gives "C", not "A,C".
        tracker.updateAppsList(record(item.record));
        EXPECT_EQ(tracker.getInstalledApps(), item.apps) << item.record;
    }
    // The log is not cleared between cases, so both counts cover the whole loop.
    EXPECT_EQ(logged("Failed to update apps list").size(), 2u) << "game_1 of the first, game_1 of the last";
    EXPECT_EQ(logged("out of range").size(), 3u);
}

} // namespace
} // namespace zcs::ads
