#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Log.h"
#include "zcs/core/ServerLogger.h"
#include "zcs/core/tests/CloudServiceFixture.h"

namespace {

const char* const kTracerPath = "/tracer/1/apps/app/logs/sdk";
const char* const kTestTag = "Test/ServerLogger";

class ServerLoggerTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        // Made while no other thread logs: it joins the log listeners.
        logger();
        // The logger's own lines reach it, and the captured log, through the system log.
        m_hadSystemLog = zcs::core::isSystemLogInstalled();
        zcs::core::installSystemLog();
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(backend().client()->Delete("/_control/logs"));
        m_session = restoredSession();
        ASSERT_TRUE(backend().resetRequestCounts());
    }
    void TearDown() override
    {
        logger().clearIdentity(nullptr);
        // Run the flush timer out (a call is due on the update after its delay has
        // passed), drop what is pending and let uploads in flight end.
        lang::event::EventProcessor::updateDefault(10.0f);
        lang::event::EventProcessor::updateDefault(0.0f);
        logger().flush(false);
        EXPECT_TRUE(waitUntil(loggerIsIdle));
        CloudServiceFixture::TearDown();
        if (!m_hadSystemLog)
            zcs::core::removeSystemLog();
    }

    static zcs::ServerLogger& logger() { return zcs::ServerLogger::getInstance(); }

    // Records with the tag, straight into the logger.
    static void logRecords(int _count, int32_t _level = lang::log::Info, const std::string& _tag = kTestTag)
    {
        for (int i = 0; i < _count; ++i) {
            lang::log::Record record;
            record.timeMillis = 1700000000000 + i;
            record.level = _level;
            record.message = "entry " + std::to_string(i);
            record.tag = _tag;
            logger().onLog(record);
        }
    }

    // Waits without host updates, so that the flush timer moves only where a test
    // runs it: a timed flush would add a batch of the logger's own lines.
    template <class Condition>
    static bool waitUntil(Condition _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // True when the logger's worker has nothing left to do, so that it holds none
    // of the test's sessions (they must end on this thread): no upload ran while a
    // request of its own went through the worker behind everything queued before.
    static bool loggerIsIdle()
    {
        const net::HttpTaskQueue& queue = logger().getTaskQueue();
        if (queue.getRunningTaskCount() != 0)
            return false;
        const int64_t uploads = backend().requestCount(kTracerPath);
        auto answered = std::make_shared<std::atomic<bool>>(false);
        const auto done = [answered](const auto&) { *answered = true; };
        logger().httpGet(zcs::Request(backend().baseUrl() + "/_control/logs"), done, done, true);
        if (!waitUntil([&] { return answered->load(); }))
            return false;
        return queue.getRunningTaskCount() == 0 && backend().requestCount(kTracerPath) == uploads;
    }

    // The entries the backend kept with the tag.
    static std::vector<util::JSON> uploaded(const std::string& _tag = kTestTag)
    {
        const auto result = backend().client()->Get("/_control/logs");
        std::vector<util::JSON> entries;
        if (!result || result->status != 200)
            return entries;
        const util::JSON kept = util::JSON::parse(result->body);
        for (const util::JSON& entry : kept["logs"].asArray())
            if (entry["tag"].asString() == _tag)
                entries.push_back(entry);
        return entries;
    }

    std::shared_ptr<zcs::Session> m_session;
    std::shared_ptr<zcs::Session> m_nextSession;
    bool m_hadSystemLog = false;
};

TEST_F(ServerLoggerTest, EntriesCarryTheLevelTextsOfTheBackend)
{
    logger().setIdentity(m_session);
    ASSERT_TRUE(zcs::ServerLogger::enabled);
    for (int32_t level = lang::log::Audit; level <= lang::log::Verbose; ++level)
        logRecords(1, level);
    logger().flush(false);
    ASSERT_TRUE(pumpUntil([] { return uploaded().size() == 6; })) << backend().requestCount(kTracerPath);
    std::vector<std::string> levels;
    for (const util::JSON& entry : uploaded())
        levels.push_back(entry["level"].asString());
    EXPECT_EQ(levels, (std::vector<std::string>{"OFF", "ERROR", "WARN", "INFO", "DEBUG", "OFF"}));
    EXPECT_EQ(uploaded()[0]["message"].asString(), "entry 0");
    EXPECT_EQ(uploaded()[0]["time"].asNumber().i, 1700000000000);
}

TEST_F(ServerLoggerTest, TheTenthEntryUploadsAtOnceAndFewerWaitForTheTimer)
{
    logger().setIdentity(m_session);
    logger().setIdentity(m_session);
    logRecords(9);
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(backend().requestCount(kTracerPath), 0);
    logRecords(1);
    ASSERT_TRUE(waitUntil([] { return uploaded().size() == 10; }));
    EXPECT_EQ(backend().requestCount(kTracerPath), 1);

    // Run out the timer setIdentity started, so that its next turn is five
    // seconds of host time away (a call is due on the update after its delay has
    // passed); three entries wait for it.
    lang::event::EventProcessor::updateDefault(5.0f);
    lang::event::EventProcessor::updateDefault(0.0f);
    logRecords(3);
    lang::event::EventProcessor::updateDefault(4.0f);
    lang::event::EventProcessor::updateDefault(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(uploaded().size(), 10u);
    lang::event::EventProcessor::updateDefault(1.5f);
    ASSERT_TRUE(pumpUntil([] { return uploaded().size() == 13; }));
}

TEST_F(ServerLoggerTest, OnlyTheStoredIdentityOrNullSwitchesItOff)
{
    logger().setIdentity(m_session);
    const auto other = sessionWithoutTokens();
    logger().clearIdentity(other.get());
    EXPECT_TRUE(zcs::ServerLogger::enabled);
    logger().clearIdentity(m_session.get());
    EXPECT_FALSE(zcs::ServerLogger::enabled);
    logRecords(10);
    logger().setIdentity(m_session);
    logger().clearIdentity(nullptr);
    EXPECT_FALSE(zcs::ServerLogger::enabled);
    logger().flush(false);
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(backend().requestCount(kTracerPath), 0);
}

TEST_F(ServerLoggerTest, ItSwitchesOffOnlyWhenTheRenewedResendFails)
{
    // The identity that switches it on again; a refused batch still in flight
    // switches off only the identity it was sent under.
    m_nextSession = restoredSession();
    logger().setIdentity(m_session);
    ASSERT_TRUE(backend().addFault(kTracerPath, answer(401, "")));
    logRecords(10);
    ASSERT_TRUE(waitUntil([] { return uploaded().size() == 10; }));
    EXPECT_EQ(backend().requestCount(kTracerPath), 2);
    EXPECT_TRUE(zcs::ServerLogger::enabled);

    // Every upload refused: the renewal's resend fails too. The renewal's own lines
    // share the batches, so some of these entries may still be pending when it
    // switches off; they carry a tag of their own.
    backend::Fault unauthorised = answer(401, "");
    unauthorised.times = 0;
    ASSERT_TRUE(backend().addFault(kTracerPath, unauthorised));
    logRecords(10, lang::log::Info, "Test/Refused");
    ASSERT_TRUE(waitUntil([] { return !zcs::ServerLogger::enabled; }));
    EXPECT_GE(backend().requestCount(kTracerPath), 4);

    // Switched off, it collects nothing: entries logged now are not there to be
    // sent once an identity switches it on again. A later entry shows that the
    // flush after it has landed.
    logRecords(10, lang::log::Info, "Test/SwitchedOff");
    ASSERT_TRUE(backend().clearFaults());
    logger().setIdentity(m_nextSession);
    logRecords(1, lang::log::Info, "Test/SwitchedOnAgain");
    logger().flush(false);
    ASSERT_TRUE(waitUntil([] { return uploaded("Test/SwitchedOnAgain").size() == 1; }));
    EXPECT_EQ(uploaded("Test/SwitchedOff").size(), 0u);
    EXPECT_EQ(uploaded().size(), 10u);
}

TEST_F(ServerLoggerTest, AFailedTransferIsLoggedAndTheBatchDropped)
{
    logger().setIdentity(m_session);
    backend::Fault dropped;
    dropped.drop = true;
    dropped.times = 0;
    ASSERT_TRUE(backend().addFault(kTracerPath, dropped));
    logRecords(10);
    ASSERT_TRUE(pumpUntil([this] { return !logged("Failed to send 10 log entries").empty(); }));

    // The failure line is an entry of the logger's own; it reaches the backend once
    // uploads go through again, the dropped batch does not.
    ASSERT_TRUE(backend().clearFaults());
    ASSERT_TRUE(pumpUntil([] {
        logger().flush(false);
        for (const util::JSON& entry : uploaded("Core/ServerLogger"))
            if (entry["message"].asString() == "Failed to send 10 log entries")
                return true;
        return false;
    }));
    EXPECT_TRUE(zcs::ServerLogger::enabled);
    EXPECT_TRUE(uploaded().empty());
}

} // namespace
