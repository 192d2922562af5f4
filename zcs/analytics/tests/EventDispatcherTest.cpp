/*
 * Runs an EventDispatcher against the test backend and checks what a pass uploads, keeps in the
 * log file and leaves in the queue. A test pushes events into the fixture's queue, wakes the
 * worker with pass, and then reads the file, the log lines and the backend's collected events.
 * Passes run on the dispatcher's worker, so the tests wait for its summary line before they look.
 * Where a dispatcher is stopped, the stored file is polled instead.
 */
#include "tarnel/modules/lang/Time.h"
#include "zcs/analytics/EventQueue.h"
#include "zcs/analytics/GzipCodec.h"
#include "zcs/analytics/tests/AnalyticsFixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace {

using zcs::analytics::EventDispatcher;

// Matches a summary such as "Sent 1 logs. Failed to send 0 logs" whatever its two counts are.
const char* const kPassSummary = "logs. Failed to send";
constexpr uint32_t kLongInterval = 3600000; // passes come only when a test asks

// Seconds since 1970 of a timestamp text like 2018-03-01T12:34:56.007+0200.
int64_t secondsOf(const std::string& _timestamp)
{
    std::tm parts{};
    int millis = 0, hours = 0, minutes = 0;
    char sign = '+';
    // The date and time take 19 characters; the rest, such as ".007+0200", must yield
    // milliseconds, sign, hours and minutes, or the result is -1.
    if (strptime(_timestamp.c_str(), "%Y-%m-%dT%H:%M:%S", &parts) == nullptr ||
        std::sscanf(_timestamp.c_str() + 19, ".%3d%c%2d%2d", &millis, &sign, &hours, &minutes) != 4)
        return -1;
    // For 12:34:56+0200 the offset is 7200, and taking it off the fields read as UTC gives
    // 10:34:56 UTC.
    const int64_t offset = (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    return static_cast<int64_t>(timegm(&parts)) - offset;
}

class EventDispatcherTest : public AnalyticsFixture {
protected:
    // No automatic notifications: passes run when the test wakes the worker.
    zcs::analytics::EventQueue m_queue{1000000};

    void push(const std::string& _name, const std::map<std::string, std::string>& _parameters = {})
    {
        m_queue.push({lang::currentTimeMillis(), _name, _parameters});
    }

    // Wakes the worker and waits for the summary of the pass that follows.
    bool pass(EventDispatcher& _dispatcher)
    {
        // Counted before the wake-up, so a summary from an earlier pass is not taken for the one
        // awaited.
        const std::size_t before = logged(kPassSummary).size();
        _dispatcher.onQueueEvent(0);
        return waitForLogged(kPassSummary, before + 1);
    }
};

} // namespace

TEST_F(EventDispatcherTest, AFirstRunUploadsOneLogAndLeavesAnEmptyFile)
{
    const auto session = restoredSession();
    EventDispatcher dispatcher(session, &m_queue, kLongInterval, 5000000);
    push("level_started", {{"b", "2"}, {"a", "1"}, {"c", "3"}});
    push("level_won");
    dispatcher.start();
    ASSERT_TRUE(pass(dispatcher));

    // No file exists at the start, which is logged but does not stop the pass; both events share
    // one token and so travel in one log.
    EXPECT_FALSE(logged("Could not read persisted events: ").empty());
    EXPECT_EQ(logged("Sent 1 logs. Failed to send 0 logs").size(), 1u);
    // logFileBytes gives nullopt for a missing file, so this demands a file that exists and has no
    // bytes.
    EXPECT_EQ(logFileBytes(), std::string());
    struct stat status{};
    ASSERT_EQ(stat(logFilePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const util::JSON::array_t events = collectedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"].asString(), "level_started");
    EXPECT_EQ(events[1]["name"].asString(), "level_won");
    EXPECT_EQ(events[0]["token"].asString(), session->getAccessToken() + "," + session->getEnvironmentHeader());
    // The parameters were given as b, a, c; the std::map they are passed in sorts them by key.
    EXPECT_EQ(events[0]["parameters"].toString(0), R"([["a","1"],["b","2"],["c","3"]])");
    EXPECT_EQ(events[1]["parameters"].toString(0), "[]");
    EXPECT_LE(std::llabs(secondsOf(events[0]["timestamp"].asString()) - std::time(nullptr)), 600);
}

TEST_F(EventDispatcherTest, TheReplyDecidesWhetherALogStays)
{
    struct Case {
        backend::Fault fault;
        const char* message; // logged for the reply; null: nothing
        bool kept;
    };
    backend::Fault dropped;
    dropped.drop = true;
    // A 400 discards the log, while a 500 or a dropped connection keeps it in the file for a later
    // pass.
    const Case cases[] = {
        {answer(400, "{}"), "Failed uploading event log to grenlow. Discarding some events", false},
        {answer(500, "{\"error\":\"busy\"}"), "HTTP error during uploading event log to grenlow: {\"error\":\"busy\"}",
         true},
        {dropped, nullptr, true},
    };
    const auto session = restoredSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.status);
        // A log kept by the previous case would otherwise still be in the file and change this
        // case's counts.
        std::remove(logFilePath().c_str());
        ASSERT_TRUE(backend().addFault(kGrenlowPath, c.fault));
        EventDispatcher dispatcher(session, &m_queue, kLongInterval, 5000000);
        push("shot_fired");
        dispatcher.start();
        ASSERT_TRUE(pass(dispatcher));
        if (c.message != nullptr) {
            EXPECT_EQ(logged(c.message).size(), 1u);
        }
        const zcs::analytics::StoredLogs stored = storedLogs();
        ASSERT_EQ(stored.logs_size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(stored.logs(0).events(0).name(), "shot_fired");
        }
        ASSERT_TRUE(backend().clearFaults());
    }
    EXPECT_TRUE(collectedEvents().empty());
}

TEST_F(EventDispatcherTest, LogsOfTwoTokensAreKeptInOrderAndEachSentWithItsOwn)
{
    const auto session = restoredSession();
    EventDispatcher dispatcher(session, &m_queue, kLongInterval, 5000000);
    // The failed upload leaves a log under the first token in the file, to be joined by one under
    // the second.
    ASSERT_TRUE(backend().addFault(kGrenlowPath, answer(500, "{}")));
    push("under_a");
    dispatcher.start();
    ASSERT_TRUE(pass(dispatcher));
    const std::string tokenA = session->getAccessToken();

    bool renewed = false;
    session->updateAccessToken([&](const zcs::AccessToken&) { renewed = true; }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return renewed; }));
    const std::string tokenB = session->getAccessToken();
    ASSERT_NE(tokenA, tokenB);
    // Stopped, the worker stores what is queued at once.
    push("under_b");
    dispatcher.stop();
    ASSERT_TRUE(pumpUntil([&] { return storedLogs().logs_size() == 2; }));
    const zcs::analytics::StoredLogs stored = storedLogs();
    EXPECT_TRUE(stored.logs(0).token().starts_with(tokenA + ","));
    EXPECT_TRUE(stored.logs(1).token().starts_with(tokenB + ","));

    // Each log goes out with the token stored beside it, not with the session's current one.
    dispatcher.start();
    ASSERT_TRUE(pass(dispatcher));
    const util::JSON::array_t events = collectedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"].asString(), "under_a");
    EXPECT_TRUE(events[0]["token"].asString().starts_with(tokenA + ","));
    EXPECT_EQ(events[1]["name"].asString(), "under_b");
    EXPECT_TRUE(events[1]["token"].asString().starts_with(tokenB + ","));
    EXPECT_EQ(logFileBytes(), std::string());
}

TEST_F(EventDispatcherTest, WithUndeliveredLogsNewEventsWaitUntilMoreThan800)
{
    zcs::analytics::StoredLogs undelivered;
    zcs::analytics::EventLog* log = undelivered.add_logs();
    log->set_token("older-token");
    zcs::analytics::Event* event = log->add_events();
    event->set_name("from_an_earlier_run");
    event->set_timestamp("");
    zcs::analytics::writeLogFile(zcs::analytics::serializeGzipped(undelivered));
    backend::Fault busy = answer(503, "{}");
    // The fault has to answer in both passes; delivering the older log would end the condition
    // under which new events wait.
    busy.times = 0;
    ASSERT_TRUE(backend().addFault(kGrenlowPath, busy));

    EventDispatcher dispatcher(restoredSession(), &m_queue, kLongInterval, 5000000);
    // 800 waiting events are still held back, and the 801st releases them together. Both counts
    // stay below the queue's capacity of 1000, so no push drops an event.
    for (int i = 0; i < 800; ++i)
        push("pending");
    dispatcher.start();
    ASSERT_TRUE(pass(dispatcher));
    EXPECT_EQ(m_queue.size(), 800u);
    EXPECT_EQ(storedLogs().logs_size(), 1);
    // Nothing converted: the file is written once, after the failed upload, not also before it.
    EXPECT_EQ(logged("writeRecentSerializedEventsToDisk").size(), 1u);

    push("pending");
    ASSERT_TRUE(pass(dispatcher));
    EXPECT_TRUE(m_queue.isEmpty());
    const zcs::analytics::StoredLogs stored = storedLogs();
    ASSERT_EQ(stored.logs_size(), 2);
    EXPECT_EQ(stored.logs(0).events(0).name(), "from_an_earlier_run");
    EXPECT_EQ(stored.logs(1).events_size(), 801);
}

TEST_F(EventDispatcherTest, OnlyAServerClockOffByMoreThanAnHourMovesTheTimestamps)
{
    // The backend's clock first runs an hour ahead, which moves nothing, then two hours, which
    // moves the timestamps by the full 7200 seconds.
    const std::pair<int64_t, int64_t> cases[] = {{3600, 0}, {7200, 7200}}; // server ahead, expected move
    const auto session = restoredSession();
    for (const auto& [skew, move] : cases) {
        SCOPED_TRACE(skew);
        ASSERT_TRUE(setClockSkew(skew));
        EventDispatcher dispatcher(session, &m_queue, kLongInterval, 5000000);
        // The first case's answer is still among the logged lines, so the second case waits for
        // one more than it found.
        const std::size_t synced = logged("Successfully retrieved network time").size();
        // Gives the first pass an event to convert, which makes the dispatcher ask for the network
        // time.
        push("asks_for_the_clock");
        dispatcher.start();
        ASSERT_TRUE(pass(dispatcher));
        // A loaded machine may answer after the conversion stopped waiting; the next one has it.
        ASSERT_TRUE(waitForLogged("Successfully retrieved network time", synced + 1));
        push("stamped");
        const int64_t loggedAt = std::time(nullptr);
        ASSERT_TRUE(pass(dispatcher));
        const util::JSON::array_t events = collectedEvents();
        // The backend still holds the events of the earlier case, so the newest is the last one.
        // The tolerance of 120 seconds is far below the 3600 or 7200 that a wrong decision would
        // add or leave out.
        ASSERT_FALSE(events.empty());
        // The exact boundary is the clock rule's own test; here a second may pass between the clocks.
        EXPECT_LE(std::llabs(secondsOf(events.back()["timestamp"].asString()) - (loggedAt + move)), 120);
    }
}

TEST_F(EventDispatcherTest, StoppedItStoresAndSendsNothingUntilStartedAgain)
{
    EventDispatcher dispatcher(restoredSession(), &m_queue, kLongInterval, 5000000);
    dispatcher.start();
    dispatcher.stop();
    push("while_away");
    // A stopped dispatcher still wakes, but it just writes the queued event to the file; no
    // request reaches the backend.
    dispatcher.onQueueEvent(0);
    ASSERT_TRUE(pumpUntil([&] { return storedLogs().logs_size() == 1; }));
    EXPECT_EQ(backend().requestCount(kGrenlowPath), 0);

    dispatcher.start();
    ASSERT_TRUE(pass(dispatcher));
    ASSERT_EQ(collectedEvents().size(), 1u);
    EXPECT_EQ(logFileBytes(), std::string());
}

TEST_F(EventDispatcherTest, ADamagedFileIsReportedAndReplaced)
{
    const std::string good = zcs::analytics::gzipCompress(std::string(200, 'x'));
    // A gzip stream ends with an 8-byte trailer, so cutting 9 bytes also removes the last byte of
    // the compressed data.
    const std::string files[] = {"garbage, not gzip", good.substr(0, good.size() - 9)};
    const auto session = restoredSession();
    for (const std::string& file : files) {
        zcs::analytics::writeLogFile(file);
        EventDispatcher dispatcher(session, &m_queue, kLongInterval, 5000000);
        push("after_damage");
        dispatcher.start();
        ASSERT_TRUE(pass(dispatcher));
        EXPECT_FALSE(logged("Stored event logs in zcs_analog.pb are unreadable and dropped").empty());
        EXPECT_EQ(logFileBytes(), std::string());
    }
    EXPECT_EQ(collectedEvents().size(), 2u);
}

TEST_F(EventDispatcherTest, WithoutAnAccessTokenEveryLogStays)
{
    // With no token the upload fails before a request is made, and the log stays, stored under an
    // empty token.
    EventDispatcher dispatcher(sessionWithoutTokens(), &m_queue, kLongInterval, 5000000);
    push("no_token");
    dispatcher.start();
    ASSERT_TRUE(pass(dispatcher));
    EXPECT_EQ(logged("Failed uploading event log to grenlow: Cannot send analytics events without a valid access "
                     "token")
                  .size(),
              1u);
    const zcs::analytics::StoredLogs stored = storedLogs();
    ASSERT_EQ(stored.logs_size(), 1);
    EXPECT_EQ(stored.logs(0).token(), "");
    EXPECT_EQ(backend().requestCount(kGrenlowPath), 0);
}
