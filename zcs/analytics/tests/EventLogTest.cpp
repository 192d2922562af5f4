/*
 * Tests the stored log format and the dispatcher's static rules without a backend, a dispatcher
 * object or a log file. Sample logs are built in memory, packed, damaged or trimmed, and read
 * back; comparing serialised bytes also covers fields the message type does not know. The
 * remaining tests check timestamps and clock correction on fixed numbers.
 */
#include "zcs/analytics/EventDispatcher.h"
#include "zcs/analytics/EventLogCodec.h"
#include "zcs/analytics/GzipCodec.h"
#include "zcs/analytics/analyticsevents.pb.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>

namespace {

using zcs::analytics::EventDispatcher;
using zcs::analytics::ParseResult;
using zcs::analytics::StoredLogs;

StoredLogs sampleLogs(int _logs, int _eventsPerLog)
{
    StoredLogs logs;
    for (int l = 0; l < _logs; ++l) {
        zcs::analytics::EventLog* log = logs.add_logs();
        log->set_token("token-" + std::to_string(l));
        for (int e = 0; e < _eventsPerLog; ++e) {
            zcs::analytics::Event* event = log->add_events();
            // The name carries the log and event number, so "event 1/2" still tells its origin
            // after a trim; its parameter value is 2 * 7 + 1 = 15.
            event->set_name("event " + std::to_string(l) + "/" + std::to_string(e));
            event->set_timestamp("2018-03-01T12:34:56.007+0200");
            zcs::analytics::Parameter* parameter = event->add_parameters();
            parameter->set_key("level");
            parameter->set_value(std::to_string(e * 7 + l));
        }
    }
    return logs;
}

std::string zlibCompress(const std::string& _bytes)
{
    // size goes in as the room compressBound asks for and comes back as the bytes written, to
    // which the string is then cut. The result has a zlib header instead of gzip's.
    uLongf size = compressBound(_bytes.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(_bytes.data()),
                        _bytes.size(), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// Sets the zone for the scope.
class ScopedZone {
public:
    explicit ScopedZone(const char* _zone)
    {
        if (const char* previous = std::getenv("TZ"))
            m_previous = previous;
        setenv("TZ", _zone, 1);
        // Makes the C library reread TZ after the change; the destructor needs the same after
        // putting the old value back.
        tzset();
    }
    ~ScopedZone()
    {
        if (m_previous.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_previous.c_str(), 1);
        tzset();
    }

private:
    std::string m_previous;
};

} // namespace

TEST(EventLogFile, GzipAndZlibStreamsReadAlike)
{
    const StoredLogs written = sampleLogs(2, 3);
    const std::string gzip = zcs::analytics::serializeGzipped(written);
    ASSERT_EQ(gzip.substr(0, 2), "\x1f\x8b");
    // The reader is not told which wrapper it gets; both must yield the same logs.
    for (const std::string& stream : {gzip, zlibCompress(written.SerializeAsString())}) {
        StoredLogs read;
        std::string error;
        ASSERT_EQ(zcs::analytics::parseGzipped(stream, read, error), ParseResult::Complete) << error;
        EXPECT_EQ(read.SerializeAsString(), written.SerializeAsString());
    }
}

TEST(EventLogFile, UnknownFieldsSurviveAReadAndRewrite)
{
    // Field 7 (length-delimited) of a newer writer, at the top and inside the first log.
    const std::string unknown = "\x3a\x03new";
    StoredLogs logs = sampleLogs(1, 1);
    std::string log = logs.logs(0).SerializeAsString() + unknown;
    // 0x0a opens field 1 with a length. One length byte reaches up to 127, which a log with a
    // single short event stays within; a larger sample would need a longer length.
    std::string bytes = "\x0a" + std::string(1, static_cast<char>(log.size())) + log + unknown;

    StoredLogs read;
    std::string error;
    ASSERT_EQ(zcs::analytics::parseGzipped(zcs::analytics::gzipCompress(bytes), read, error), ParseResult::Complete);
    EXPECT_EQ(read.SerializeAsString(), bytes);
}

TEST(EventLogFile, AnEmptyTimestampIsStillWritten)
{
    zcs::analytics::Event event;
    event.set_name("x");
    event.set_timestamp("");
    // The length 5 is given because the expected text ends in a zero byte, where a plain literal
    // would stop. The bytes 0x12 0x00 are the empty timestamp.
    EXPECT_EQ(event.SerializeAsString(), std::string("\x0a\x01x\x12\x00", 5));
    EXPECT_TRUE(event.IsInitialized());
    EXPECT_EQ(event.GetTypeName(), "zcs.analytics.Event");
}

TEST(EventLogFile, AStoredLogWithoutTokenIsIncompleteButKept)
{
    StoredLogs logs = sampleLogs(2, 2);
    // A missing token makes the result Incomplete rather than Unreadable, and the log keeps its
    // events.
    logs.mutable_logs(1)->clear_token();
    StoredLogs read;
    std::string error;
    EXPECT_EQ(zcs::analytics::parseGzipped(zcs::analytics::serializeGzipped(logs), read, error), ParseResult::Incomplete);
    ASSERT_EQ(read.logs_size(), 2);
    EXPECT_EQ(read.logs(1).events_size(), 2);
    EXPECT_FALSE(read.logs(1).has_token());
}

TEST(EventLogFile, DamagedOrOversizedStreamsReadAsNothing)
{
    const std::string gzip = zcs::analytics::serializeGzipped(sampleLogs(3, 5));
    const std::string cases[] = {
        gzip.substr(0, gzip.size() / 2), // cut short
        "not compressed at all",
        zcs::analytics::gzipCompress("\x0a\x05\x0a\x03", 9), // a log that claims more bytes than there are
        std::string(),
    };
    for (const std::string& bytes : cases) {
        // Filled beforehand, so an empty result shows that a failed parse clears what it was
        // given.
        StoredLogs read = sampleLogs(1, 1);
        std::string error;
        EXPECT_EQ(zcs::analytics::parseGzipped(bytes, read, error), ParseResult::Unreadable) << bytes.size();
        EXPECT_EQ(read.logs_size(), 0);
        EXPECT_FALSE(error.empty());
    }

    std::string output;
    std::string error;
    const std::string thousand = zcs::analytics::gzipCompress(std::string(1000, 'a'));
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    EXPECT_TRUE(zcs::analytics::inflateStream(thousand, 1000, output, error));
    EXPECT_EQ(output.size(), 1000u);
    EXPECT_FALSE(zcs::analytics::inflateStream(thousand, 999, output, error));
    EXPECT_NE(error.find("limit"), std::string::npos);
}

TEST(EventLogTimestamp, IsLocalTimeWithMillisecondsAndZone)
{
    const ScopedZone zone("UTC-2"); // POSIX zones count west: this is UTC+2
    // 1519900496 is 10:34:56 UTC, two hours before the local time shown; the last three digits,
    // 007, keep their zeros.
    EXPECT_EQ(EventDispatcher::formatTimestamp(1519900496007), "2018-03-01T12:34:56.007+0200");
    EXPECT_EQ(EventDispatcher::formatTimestamp(1519900496000), "2018-03-01T12:34:56.000+0200");
    // Destroyed before zone, so it puts back "UTC-2", and zone then restores the outer setting.
    const ScopedZone west("UTC+5");
    EXPECT_EQ(EventDispatcher::formatTimestamp(1519900496999), "2018-03-01T05:34:56.999-0500");
}

TEST(EventLogClock, OnlyAnErrorBeyondAnHourIsCorrected)
{
    const int64_t device = 1519900496;
    // Beyond an hour the whole error is corrected, 3601 and not the 1 second of excess, in both
    // directions.
    const std::pair<int64_t, int32_t> cases[] = {{0, 0}, {3600, 0}, {-3600, 0}, {3601, 3601}, {-3601, -3601}};
    for (const auto& [ahead, correction] : cases)
        EXPECT_EQ(EventDispatcher::clockCorrection(static_cast<uint64_t>(device + ahead), device), correction) << ahead;
}

TEST(EventLogTrim, DropsTheOldestLogsThenEventsToJustAboveTheTarget)
{
    StoredLogs logs = sampleLogs(6, 40);
    const StoredLogs original = logs;
    const int64_t before = static_cast<int64_t>(logs.ByteSizeLong());
    // A file of 6,000,000 gzip bytes over a limit of 5,000,000.
    const float fraction = 5000000 * 0.8f / 6000000;
    // The fraction is 4,000,000 / 6,000,000, about 0.667, so roughly a third of the serialised
    // bytes has to go.
    const int64_t target = static_cast<int64_t>(static_cast<double>(before) * fraction);
    EventDispatcher::trimStoredLogs(logs, fraction);

    // What is left is the newest part, in order, just above the target.
    const int64_t after = static_cast<int64_t>(logs.ByteSizeLong());
    EXPECT_GT(after, target);
    ASSERT_GT(logs.logs_size(), 0);
    const int firstLog = original.logs_size() - logs.logs_size();
    EXPECT_GT(firstLog, 0);
    EXPECT_EQ(logs.logs(0).token(), original.logs(firstLog).token());
    // Whole logs go first, firstLog of them; the log then in front has lost this many of its
    // oldest events.
    const int dropped = original.logs(firstLog).events_size() - logs.logs(0).events_size();
    EXPECT_EQ(logs.logs(0).events(0).name(), original.logs(firstLog).events(dropped).name());
    // Dropping one more event would reach the target or fall below it, so the trim went as far as
    // it could while staying above.
    EXPECT_LE(after - static_cast<int64_t>(logs.logs(0).events(0).ByteSizeLong()), target);
    EXPECT_EQ(logs.logs(logs.logs_size() - 1).SerializeAsString(),
              original.logs(original.logs_size() - 1).SerializeAsString());
}
