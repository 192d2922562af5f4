/*
 * Drives the time service against the backend's time endpoint and checks the offset, the date
 * parts, the merging of requests, the start without a link, the retry delay and the resync on
 * return to the foreground. A test first plants the backend's next answer, through serverSays or a
 * failing fault, then starts a sync and runs frames until it has finished. TimeListener keeps
 * running totals over the whole test, so finishedSyncs takes the total expected so far and not the
 * number of new syncs.
 */
#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/Hivelet/HiveletTimeServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "engine/Core/Time.h"
#include "zcs/core/Signing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;
using Kelvane::Engine::Time;

namespace {

const char* const kTimePath = "/session/1/apps/app/time";
// Midnight UTC on 1 January 2018 in Unix seconds: 17532 whole days of 86400 seconds.
constexpr uint32_t kNewYear2018 = 1514764800;

// What the time service told its listeners.
class TimeListener : public SignalListener {
public:
    void Synced(uint32_t _time) { synced.push_back(_time); }
    void Started() { ++started; }
    // The error is null after a success. finished counts both endings, so a wait on it also
    // returns when a fetch fails, and the record is copied for checks made after the signal.
    void Finished(const ServerError* _error)
    {
        ++finished;
        if (_error)
            errors.push_back(*_error);
    }

    std::vector<uint32_t> synced;
    int started = 0;
    int finished = 0;
    std::vector<ServerError> errors;
};

class TimeServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        installNewPlayer();
        m_time = new HiveletTimeServiceCpp(true, true);
        ServiceManager::GetInstance()->AddService(m_time);
        m_time->onTimeSynced.Connect({&m_heard, &TimeListener::Synced});
        m_time->onSyncStarted.Connect({&m_heard, &TimeListener::Started});
        m_time->onSyncFinished.Connect({&m_heard, &TimeListener::Finished});
    }

    // The backend's next time answer: the given server time, signed.
    static void serverSays(uint32_t _time)
    {
        // The signature covers exactly these digits, so the body and the signature are built from
        // the same string.
        const std::string text = std::to_string(_time);
        ASSERT_TRUE(backend().addFault(
            kTimePath, answer(200, R"({"time":)" + text + R"(,"signature":")" +
                                       zcs::core::signWithSecret(environment().parameters().clientSecret, text) +
                                       "\"}")));
    }

    bool finishedSyncs(int _count)
    {
        return framesUntil([&] { return m_heard.finished >= _count; });
    }

    HiveletTimeServiceCpp* m_time = nullptr; // owned by the registry
    TimeListener m_heard;
};

} // namespace

TEST_F(TimeServiceTest, AServerAheadGivesItsOffsetAndItsDate)
{
    EXPECT_FALSE(m_time->IsSynced());
    // Before the first sync the server time is simply the device's clock.
    EXPECT_EQ(m_time->GetServerTime(), uint32_t(Time::Now()));

    const uint32_t before = Time::Now();
    const uint32_t serverTime = before + 3600;
    serverSays(serverTime);
    m_time->Start();
    ASSERT_TRUE(finishedSyncs(1));
    const uint32_t after = Time::Now();
    EXPECT_TRUE(m_time->IsSynced());
    EXPECT_TRUE(m_heard.errors.empty());
    EXPECT_EQ(m_heard.synced, std::vector<uint32_t>{serverTime});
    // 3600 unless the device clock turned a second while the answer travelled.
    EXPECT_LE(m_time->GetOffset(), 3600);
    // If before is 1000 the server says 4600. An answer handled at 1001 then gives an offset of
    // 3599, and the lower bound is 3600 - 1. The cast keeps the subtraction signed.
    EXPECT_GE(m_time->GetOffset(), 3600 - int64_t(after - before));
    EXPECT_EQ(m_time->GetServerTime(), uint32_t(Time::Now()) + m_time->GetOffset());
    EXPECT_TRUE(m_time->IsNetworkTimeSynced());
    EXPECT_GE(m_time->GetNetworkTime(), serverTime);

    // The server now lies years behind the device, so this sync also covers a negative offset.
    serverSays(kNewYear2018);
    m_time->Stop();
    m_time->Start();
    ASSERT_TRUE(finishedSyncs(2));
    EXPECT_EQ(m_time->GetNow(), kNewYear2018);
    // Day, month and week count from zero, so the first day of the year reads 0 in all three,
    // while the year is the full number.
    EXPECT_EQ(m_time->GetDay(), 0u);
    EXPECT_EQ(m_time->GetMonth(), 0u);
    EXPECT_EQ(m_time->GetYear(), 2018u);
    EXPECT_EQ(m_time->GetWeek(), 0u);
}

TEST_F(TimeServiceTest, TwoRequestsBeforeTheAnswerSendOneFetch)
{
    m_time->Start();
    // No frame runs between these calls, so the fetch begun by Start is still open and both
    // requests join it.
    m_time->RequestTime();
    m_time->RequestTime();
    ASSERT_TRUE(finishedSyncs(1));
    EXPECT_EQ(m_heard.started, 1);
    EXPECT_EQ(backend().requestCount(kTimePath), 1);
}

TEST_F(TimeServiceTest, OfflineAtStartItRequestsOnceTheLinkComes)
{
    m_connectivity->live = eConnectionNone;
    m_connectivity->Refresh();
    m_time->Start();
    // One frame passes without a link, which shows that the update does not begin a fetch while
    // offline.
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(m_heard.started, 0);

    m_connectivity->live = eConnectionWiFi;
    m_connectivity->Refresh();
    ASSERT_TRUE(finishedSyncs(1)); // the next frame's update asks
    EXPECT_TRUE(m_time->IsSynced());
    EXPECT_EQ(backend().requestCount(kTimePath), 1);
}

TEST_F(TimeServiceTest, AFailedFetchIsReportedAndRetriedNoSoonerThanThirtySeconds)
{
    backend::Fault failure = answer(500, "{}");
    // Covers the fetch from Start and the immediate retry. A third fetch would get the normal
    // answer and sync, which the last check would notice.
    failure.times = 2;
    ASSERT_TRUE(backend().addFault(kTimePath, failure));
    m_time->Start();
    ASSERT_TRUE(finishedSyncs(1));
    // Fatal, because the lines below read the first element.
    ASSERT_EQ(m_heard.errors.size(), 1u);
    EXPECT_STREQ(m_heard.errors[0].domain, "kServerErrorDomain");
    EXPECT_EQ(m_heard.errors[0].code, 500);
    EXPECT_EQ(m_heard.errors[0].message, "N/A");
    EXPECT_FALSE(m_time->IsSynced());

    // The first update retries at once (no attempt was scheduled yet); after its
    // failure the next attempt waits 30 s.
    ASSERT_TRUE(finishedSyncs(2));
    EXPECT_EQ(m_heard.errors.size(), 2u);
    // Twenty frames of 16 ms make 320 ms, far short of the 30 s, so the number of started syncs
    // must stay at 2.
    for (int frame = 0; frame < 20; ++frame)
        ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(m_heard.started, 2);
    EXPECT_FALSE(m_time->IsSynced());
}

TEST_F(TimeServiceTest, ReturningToTheForegroundResyncsAndKeepsTheOldOffsetMeanwhile)
{
    serverSays(uint32_t(Time::Now()) + 3600);
    m_time->Start();
    ASSERT_TRUE(finishedSyncs(1));
    const int64_t offset = m_time->GetOffset();

    // Planted before the event, because the event starts the next fetch at once.
    serverSays(uint32_t(Time::Now()) + 7200);
    Kelvane::Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
    // No frame has run since the event, so this is the state between the request and its answer:
    // marked unsynced, yet still counting with the old offset.
    EXPECT_FALSE(m_time->IsSynced());
    EXPECT_EQ(m_heard.started, 2);
    EXPECT_EQ(m_time->GetOffset(), offset);
    EXPECT_EQ(m_time->GetServerTime(), uint32_t(Time::Now()) + offset);

    ASSERT_TRUE(finishedSyncs(2));
    EXPECT_TRUE(m_time->IsSynced());
    // Lies between the old offset of about 3600 and the new one of about 7200, with 200 s to spare
    // for a clock that moves during the test.
    EXPECT_GT(m_time->GetOffset(), 7000);
}
