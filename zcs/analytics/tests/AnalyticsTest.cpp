/*
 * Checks how sessions are numbered, stored and ended as the host pauses and resumes, and that
 * events logged in the background reach the backend after the return. The tests fire the host's
 * hooks and then read the events logged in the test, the session number in the registry, the log
 * file and the events the backend collected.
 */
#include "zcs/analytics/Analytics.h"

#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/analytics/AnalyticsImpl.h"
#include "zcs/analytics/tests/AnalyticsFixture.h"
#include "zcs/core/HostHooks.h"

#include <algorithm>

namespace {

const char* const kSessionKey = zcs::Analytics::Impl::kSessionIdKey;

class AnalyticsTest : public AnalyticsFixture {
protected:
    // Erasing the stored number makes the first session of a test 0 and keeps one test's number
    // out of the next.
    void SetUp() override
    {
        AnalyticsFixture::SetUp();
        util::RegistryAccessor accessor;
        util::RegistryAccessor::getRegistry().erase(kSessionKey);
    }

    static std::optional<util::JSON> storedSessionId()
    {
        util::RegistryAccessor accessor;
        const util::JSON* stored = util::RegistryAccessor::getRegistry().find(kSessionKey);
        // Copies the value out, so the result does not point into the registry after the accessor
        // is gone.
        return stored != nullptr ? std::optional<util::JSON>(*stored) : std::nullopt;
    }
    static void storeSessionId(const util::JSON& _value)
    {
        util::RegistryAccessor accessor;
        util::RegistryAccessor::getRegistry()[kSessionKey] = _value;
    }

    // The session and lifecycle events seen from the _first on, as "name" or "name id".
    std::vector<std::string> sessionEvents(std::size_t _first = 0)
    {
        std::vector<std::string> seen;
        const std::vector<lang::analytics::Event> all = events();
        // Callers pass an earlier events().size() as _first to see just what followed it.
        for (std::size_t i = _first; i < all.size(); ++i) {
            const lang::analytics::Event& event = all[i];
            if (event.name == "session_started")
                seen.push_back(event.name + " " + event.parameters.at("session_id"));
            else if (event.name.starts_with("App "))
                seen.push_back(event.name);
        }
        return seen;
    }

    static bool collected(const std::string& _name)
    {
        // Asks the backend anew on each call, which lets pumpUntil poll it.
        const util::JSON::array_t all = collectedEvents();
        return std::any_of(all.begin(), all.end(), [&](const util::JSON& _event) {
            return _event["name"].asString() == _name;
        });
    }
};

} // namespace

TEST_F(AnalyticsTest, AShortBackgroundContinuesTheSessionAndTenSecondsEndIt)
{
    zcs::Analytics analytics(restoredSession());
    EXPECT_EQ(sessionEvents(), (std::vector<std::string>{"session_started 0", "App Comes Foreground"}));
    // The number reaches the registry at the pause, not at the start.
    EXPECT_FALSE(storedSessionId());

    zcs::core::hostPause();
    ASSERT_TRUE(storedSessionId());
    EXPECT_EQ(storedSessionId()->asNumber().i, 0);
    // Taken after the pause, so the background event is left out here; the next mark is taken
    // before the pause and includes it.
    std::size_t mark = events().size();
    zcs::core::hostResume();
    EXPECT_EQ(sessionEvents(mark), (std::vector<std::string>{"App Comes Foreground"}));

    mark = events().size();
    zcs::core::hostPause();
    // Read after the pause has returned, so the wait covers at least the full timeout counted from
    // the pause.
    const int64_t paused = lang::uptimeMillis();
    ASSERT_TRUE(pumpUntil([&] { return lang::uptimeMillis() >= paused + zcs::Analytics::Impl::kSessionTimeout; }));
    zcs::core::hostResume();
    // On a late return the foreground event comes before the new session, the reverse of the order
    // at the start.
    EXPECT_EQ(sessionEvents(mark),
              (std::vector<std::string>{"App Goes Background", "App Comes Foreground", "session_started 1"}));
    // A resume without a pause changes nothing.
    mark = events().size();
    zcs::core::hostResume();
    EXPECT_TRUE(sessionEvents(mark).empty());
}

TEST_F(AnalyticsTest, TheBackgroundEventOfThePauseHookSendsTheSessionAway)
{
    zcs::Analytics analytics(restoredSession());
    lang::event::EventProcessor& processor = lang::event::EventProcessor::getDefault();
    const std::size_t mark = events().size();
    // pauseEvent alone logs no session or lifecycle event; backgroundEvent logs the move to the
    // background and leaves the number stored.
    processor.dispatch(zcs::core::pauseEvent);
    EXPECT_TRUE(sessionEvents(mark).empty());
    processor.dispatch(zcs::core::backgroundEvent);
    EXPECT_EQ(sessionEvents(mark), (std::vector<std::string>{"App Goes Background"}));
    EXPECT_TRUE(storedSessionId());
}

TEST_F(AnalyticsTest, ANewProcessNumbersFromTheLastStoredSession)
{
    const auto session = restoredSession();
    storeSessionId(util::JSON(4));
    {
        zcs::Analytics analytics(session);
    }
    // Never sent to the background, so never stored: the next start repeats the number.
    {
        zcs::Analytics analytics(session);
    }
    EXPECT_EQ(sessionEvents(), (std::vector<std::string>{"session_started 5", "App Comes Foreground",
                                                         "session_started 5", "App Comes Foreground"}));
    // A stored value of the wrong type is reported in the log, and numbering restarts at 0.
    storeSessionId(util::JSON("seven"));
    const std::size_t mark = events().size();
    {
        zcs::Analytics analytics(session);
    }
    EXPECT_EQ(sessionEvents(mark), (std::vector<std::string>{"session_started 0", "App Comes Foreground"}));
    EXPECT_FALSE(logged("is not a number").empty());
}

TEST_F(AnalyticsTest, EventsOfTheBackgroundAreStoredAndSentAfterTheReturn)
{
    zcs::Analytics analytics(restoredSession());
    zcs::core::hostPause();
    // Thirty events wake the dispatcher, which only stores while in the background.
    for (int i = 0; i < 30; ++i)
        analytics.log("away_" + std::to_string(i), {});
    // Whatever the push counter held, 30 pushes in a row reach the threshold of 30 once, and
    // away_0 is the first of them, so the pass they wake finds away_0 already queued.
    ASSERT_TRUE(pumpUntil([&] {
        const zcs::analytics::StoredLogs stored = storedLogs();
        for (const zcs::analytics::EventLog& log : stored.logs()) {
            for (const zcs::analytics::Event& event : log.events()) {
                if (event.name() == "away_0")
                    return true;
            }
        }
        return false;
    }));
    EXPECT_FALSE(collected("App Goes Background"));
    EXPECT_FALSE(collected("away_0"));

    zcs::core::hostResume();
    // These events wake the dispatcher again, now allowed to upload, and what it stored while away
    // goes out too.
    for (int i = 0; i < 30; ++i)
        analytics.log("back_" + std::to_string(i), {});
    ASSERT_TRUE(pumpUntil([&] { return collected("away_0"); }));
    EXPECT_TRUE(collected("App Goes Background"));
}
