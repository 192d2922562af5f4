/*
 * Sends records and events through the log and analytics functions and checks what the registered
 * listeners receive. Registration is global, so a listener has to be gone before its test ends, or
 * later tests would reach a dead object. The system log is tested both as a formatter of single
 * lines and as a listener that writes to standard error. Logging from several threads is checked
 * for complete records in order within each thread.
 */
#include "CapturingLog.h"
#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/IOSSyslog.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

namespace {

// The attribute lets the compiler check the arguments, from the third on, against the format in
// the second. It sits on a separate declaration because GCC does not accept it in this place on a
// definition.
void vlogThrough(int32_t _level, const char* _format, ...) __attribute__((format(printf, 2, 3)));
void vlogThrough(int32_t _level, const char* _format, ...)
{
    va_list arguments;
    va_start(arguments, _format);
    lang::log::vlog("Tag", "file.cpp", "function", 12, _level, _format, arguments);
    va_end(arguments);
}

// Keeps a copy of each event. It does not register itself, so a test must add it and remove it
// again before it goes out of scope.
struct CapturingAnalytics : lang::analytics::Listener {
    void onEvent(const lang::analytics::Event& _event) override { events.push_back(_event); }
    std::vector<lang::analytics::Event> events;
};

int64_t wallClockMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

TEST(LangLog, WithoutListenersNothingIsFormatted)
{
    // Formatting this without arguments would read and write through garbage.
    const std::string dangerous = "%s%s%s%n";
    // The arguments do not match the format, so this test relies on no listener being registered
    // when it runs.
    lang::log::log("", __FILE__, __func__, __LINE__, lang::log::Error, dangerous.c_str(), 1);
}

TEST(LangLog, RecordCarriesPositionLevelTagAndTime)
{
    CapturingLog capture;
    // Read before logging to give a lower bound for the record's time.
    const int64_t before = wallClockMillis();
    TARNEL_LOG("lang::Signal", lang::log::Warning, "%s: %d", "value", 7);
    lang::log::log("", "other.cpp", "f", 3, lang::log::Info, "second");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    const lang::log::Record& first = records[0];
    EXPECT_STREQ(first.file, __FILE__);
    // Google Test places the body of a test in a method of this name.
    EXPECT_STREQ(first.function, "TestBody");
    EXPECT_EQ(first.level, lang::log::Warning);
    EXPECT_EQ(first.tag, "lang::Signal");
    EXPECT_EQ(first.message, "value: 7");
    // The offset is taken from whole seconds of the system clock.
    EXPECT_GE(first.timeMillis, before - 1000);
    EXPECT_LE(first.timeMillis, wallClockMillis() + 1000);
    EXPECT_LE(first.timeMillis, records[1].timeMillis);
}

TEST(LangLog, LongMessagesArriveComplete)
{
    CapturingLog capture;
    const std::string longText(3000, 'L');
    lang::log::log("", "f.cpp", "f", 1, lang::log::Debug, "<%s>", longText.c_str());
    // A short message after the long one shows that nothing of the earlier text is carried over.
    lang::log::log("", "f.cpp", "f", 1, lang::log::Debug, "%s", "short");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "<" + longText + ">");
    EXPECT_EQ(records[1].message, "short");
}

TEST(LangLog, VlogDropsOneTrailingNewlineAndLogKeepsIt)
{
    CapturingLog capture;
    vlogThrough(lang::log::Debug, "line %d\n\n", 1);
    vlogThrough(lang::log::Debug, "line %d\n", 2);
    lang::log::log("", "f.cpp", "f", 1, lang::log::Debug, "line %d\n", 3);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].message, "line 1\n");
    EXPECT_EQ(records[1].message, "line 2");
    EXPECT_EQ(records[2].message, "line 3\n");
    EXPECT_EQ(records[1].tag, "Tag");
    EXPECT_EQ(records[1].line, 12);
}

TEST(LangLog, EveryListenerGetsEveryRecordUntilRemoved)
{
    CapturingLog first;
    {
        CapturingLog second;
        // The constructor of second has already registered it.
        lang::log::addListener(&second); // adding twice has no effect
        lang::log::log("", "f.cpp", "f", 1, lang::log::Info, "both");
    }
    lang::log::log("", "f.cpp", "f", 1, lang::log::Info, "first only");
    // "both" and "first only". The second listener left at the end of its block, before the last
    // record was logged.
    EXPECT_EQ(first.records().size(), 2u);
}

TEST(LangLog, ThreadsLogAtTheSameTime)
{
    CapturingLog capture;
    constexpr int kThreads = 4;
    constexpr int kRecords = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // The text grows by five characters a round, up to 995, so messages of very different
            // lengths are formatted at the same time. The line argument carries the thread's
            // number.
            for (int i = 0; i < kRecords; ++i)
                lang::log::log("", "f.cpp", "f", t, lang::log::Verbose, "thread %d record %d %s", t, i,
                               std::string(static_cast<std::size_t>(i) * 5, 'x').c_str());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const auto records = capture.records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads * kRecords));
    // Holds, for each thread, the number of the record expected next. Threads may interleave
    // freely, but a gap, a repeat or a swap within one thread breaks the comparison.
    std::vector<int> next(kThreads, 0);
    for (const lang::log::Record& record : records) {
        const int i = next[static_cast<std::size_t>(record.line)]++;
        EXPECT_EQ(record.message, "thread " + std::to_string(record.line) + " record " + std::to_string(i) + " " +
                                      std::string(static_cast<std::size_t>(i) * 5, 'x'));
    }
}

TEST(LangLog, SystemLogLineFormats)
{
    lang::log::Record record;
    record.file = "f.cpp";
    record.level = lang::log::Error;
    record.tag = "Payment/PaymentQueue";
    record.message = "failed";
    EXPECT_EQ(lang::log::IOSSyslog::formatLine(record), "[ERROR] (Payment/PaymentQueue): failed");
    record.tag.clear();
    // A level outside the known range is shown as UNKNOWN, and an empty tag drops its parentheses.
    record.level = 9;
    EXPECT_EQ(lang::log::IOSSyslog::formatLine(record), "[UNKNOWN]: failed");
    // A null file drops the whole prefix, level included.
    record.file = nullptr;
    EXPECT_EQ(lang::log::IOSSyslog::formatLine(record), "failed");

    const char* const names[] = {"AUDIT", "ERROR", "WARNING", "INFO", "DEBUG", "VERBOSE", "UNKNOWN"};
    // Levels 0 to 5 have names, and 6 is the first value beyond them.
    for (int level = 0; level <= 6; ++level)
        EXPECT_STREQ(lang::log::levelName(level), names[level]);
    EXPECT_STREQ(lang::log::levelName(-1), "UNKNOWN");
}

TEST(LangLog, SystemLogWritesOneLinePerRecordToStandardError)
{
    testing::internal::CaptureStderr();
    {
        // Registered only within this block, so "after" does not appear in the captured output.
        lang::log::IOSSyslog syslog;
        lang::log::log("Tag", "f.cpp", "f", 1, lang::log::Info, "hello %d", 5);
    }
    lang::log::log("Tag", "f.cpp", "f", 1, lang::log::Info, "after");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[INFO] (Tag): hello 5\n");
}

TEST(LangAnalytics, EventsFanOutToListenersUntilRemoved)
{
    // Without a listener the event is dropped, and a listener added later does not receive it.
    lang::analytics::logEvent("nobody", {{"k", "v"}});
    CapturingAnalytics listener;
    lang::analytics::addListener(&listener);
    const int64_t before = wallClockMillis();
    lang::analytics::logEvent("gdpr_api", {{"gdpr_event", "erasure_canceled"}});
    lang::analytics::removeListener(&listener);
    lang::analytics::logEvent("late", {});
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].name, "gdpr_api");
    EXPECT_EQ(listener.events[0].parameters.at("gdpr_event"), "erasure_canceled");
    // Allows the same second of clock offset as the log records.
    EXPECT_GE(listener.events[0].timeMillis, before - 1000);
}
