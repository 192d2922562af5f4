/*
 * Checks calendar arithmetic on 32-bit seconds since 1970 and the countdown Timer. Dates are
 * compared field by field with the C library's UTC functions, over chosen edge dates and a sweep
 * of the whole range. The Timer tests drive Update by hand with milliseconds and watch its expiry
 * channel through small listeners, one of which destroys the timer while it is being called.
 */
#include "engine/Core/Time.h"
#include "engine/Core/Timer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace Kelvane::Engine;

namespace {
// Checks both directions: seconds to date fields, then the same fields back to seconds.
void ExpectSameAsCLibrary(uint32_t _seconds)
{
    const std::time_t value = _seconds;
    std::tm expected{};
    ASSERT_NE(gmtime_r(&value, &expected), nullptr);
    const Time::Date date = Time::GetDate(Time(_seconds));
    EXPECT_EQ(date.m_year, expected.tm_year + 1900) << _seconds;
    // m_month counts from 0 as tm_mon does, whereas SecondsFromCivil below takes months from 1,
    // hence the + 1 there.
    EXPECT_EQ(date.m_month, expected.tm_mon) << _seconds;
    EXPECT_EQ(date.m_dayOfMonth, expected.tm_mday) << _seconds;
    EXPECT_EQ(date.m_dayOfYear, expected.tm_yday) << _seconds;
    EXPECT_EQ(date.m_weekday, expected.tm_wday) << _seconds;
    EXPECT_EQ(date.m_hour, expected.tm_hour) << _seconds;
    EXPECT_EQ(date.m_minute, expected.tm_min) << _seconds;
    EXPECT_EQ(date.m_second, expected.tm_sec) << _seconds;
    EXPECT_EQ(Time::SecondsFromCivil(expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_mday,
                                     expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec),
              _seconds);
}

// Takes the month from 1 to 12. timegm reads the fields as UTC, so the result does not depend on
// the machine's time zone.
uint32_t Utc(int _year, int _month, int _day, int _hour = 0, int _minute = 0, int _second = 0)
{
    std::tm fields{};
    fields.tm_year = _year - 1900;
    fields.tm_mon = _month - 1;
    fields.tm_mday = _day;
    fields.tm_hour = _hour;
    fields.tm_min = _minute;
    fields.tm_sec = _second;
    return static_cast<uint32_t>(timegm(&fields));
}
} // namespace

TEST(CalendarTime, DatesAgreeWithTheCLibrary)
{
    const uint32_t table[] = {
        0,                               // 1970-01-01, a Thursday
        Utc(1972, 2, 29, 12),            // leap day
        Utc(1972, 12, 31, 23, 59, 59),   // day 365 of a leap year
        Utc(1973, 1, 1),
        Utc(1999, 12, 31, 23, 59, 59),
        Utc(2000, 2, 29),                // leap although divisible by 100
        Utc(2000, 3, 1),
        Utc(2016, 12, 31, 23, 59, 59),
        Utc(2018, 3, 5, 7, 8, 9),
        Utc(2038, 1, 19, 3, 14, 8),      // past the signed 32-bit range
        Utc(2100, 2, 28, 23, 59, 59),    // 2100 is not a leap year
        Utc(2100, 3, 1),
        UINT32_MAX,                      // 2106-02-07 06:28:15
    };
    for (uint32_t seconds : table)
        ExpectSameAsCLibrary(seconds);
    // The counter has 64 bits because a 32-bit one would wrap before passing UINT32_MAX and the
    // loop would not end. Each step adds five days, one hour and seven seconds, so the time of day
    // shifts too; that makes about 9,860 dates.
    for (uint64_t seconds = 0; seconds <= UINT32_MAX; seconds += 86400 * 5 + 3607)
        ExpectSameAsCLibrary(static_cast<uint32_t>(seconds));
}

TEST(CalendarTime, TextAndDurations)
{
    const Time time(Utc(2018, 3, 5, 7, 8, 9));
    // Month, day and hour are written without padding, minutes and seconds with two digits.
    EXPECT_EQ(Time::ToString(time, false), "2018/3/5 7:08:09");
    EXPECT_EQ(Time::ToString(time, true), "7:08:09");
    EXPECT_EQ(Time::ToString(Time(Utc(2019, 12, 31, 23, 59, 59)), false), "2019/12/31 23:59:59");

    const Time::TimeOfDay split = Time::GetTimeOfDay(86400 + 3600 + 60 + 1);
    EXPECT_EQ(split.m_days, 1);
    EXPECT_EQ(split.m_hours, 1);
    EXPECT_EQ(split.m_minutes, 1);
    EXPECT_EQ(split.m_seconds, 1);

    EXPECT_EQ(Time::Compare(time, time), 0);
    EXPECT_LT(Time::Compare(time, time + 5), 0);
    // Compare returns the difference in seconds and not just its sign.
    EXPECT_EQ(Time::Compare(time + -10, time), -10);
    EXPECT_EQ(uint32_t(time + 60), uint32_t(time) + 60);
}

TEST(CalendarTime, WeekOfYear)
{
    struct Case {
        uint32_t time;
        int32_t week;
    };
    // The rows fit this rule: days since 1 January divided by 7, rounded up, plus one if the
    // weekday number is below that of 1 January. 9 January 2022 is 8 days on, which gives 2, and
    // Sunday (0) is below Saturday (6), which makes 3.
    const Case cases[] = {
        {Utc(2018, 1, 1, 10), 0},  // a Monday
        {Utc(2018, 1, 2), 1},
        {Utc(2022, 1, 1), 0},      // a Saturday
        {Utc(2022, 1, 2), 2},
        {Utc(2018, 1, 8), 1},
        {Utc(2022, 1, 9), 3},      // a Sunday: before the weekday of 1 January
        {Utc(2018, 12, 31), 52},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Time::GetWeekOfYear(Time(c.time)), c.week) << Time::ToString(Time(c.time), false).CStr();
}

TEST(CalendarTime, NowAndLocalNow)
{
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    const Time now = Time::Now();
    EXPECT_GE(uint32_t(now), before);
    // Leaves room for the clock to tick between the two readings.
    EXPECT_LE(uint32_t(now), before + 2);

    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t offset = local.tm_gmtoff;
    const int64_t localNow = Time::LocalNow(false);
    // LocalNow is the UTC count shifted by the zone's offset, so the difference should be that
    // offset, give or take the ticks between calls.
    EXPECT_NEAR(static_cast<double>(localNow - int64_t(seconds)), static_cast<double>(offset), 2.0);
    EXPECT_EQ(uint32_t(Time::LocalNow(true)) / 60, uint32_t(Time::LocalNow(false)) / 60);
    const int32_t week = Time::GetWeekOfYear();
    EXPECT_GE(week, 0);
    EXPECT_LE(week, 53);
}

TEST(CalendarTime, NowFollowsTheClockSourceUntilItIsCleared)
{
    uint32_t replayed = 1767607200; // a Monday, 10:00 UTC
    Time::SetClockSource([&replayed] { return replayed; });
    EXPECT_EQ(uint32_t(Time::Now()), 1767607200u);
    replayed += 90;
    EXPECT_EQ(uint32_t(Time::Now()), 1767607290u);
    EXPECT_EQ(Time::GetDate(Time::Now()).m_weekday, 1);
    // The source holds a reference to a local variable, so it must be removed before this test
    // returns.
    Time::SetClockSource(nullptr);
    EXPECT_GE(uint32_t(Time::Now()), static_cast<uint32_t>(std::time(nullptr)) - 1) << "the system's clock again";
}

namespace {
struct ExpiryCounter {
    // Reads the timer from inside the callback to record what a listener sees at that moment.
    void OnExpired() { ++m_fired; m_remainingSeen = m_timer->GetTime(); }
    Timer* m_timer = nullptr;
    int m_fired = 0;
    float m_remainingSeen = 1.0f;
};

struct Owner {
    std::unique_ptr<Timer> m_timer = std::make_unique<Timer>();
    // Frees the timer while its own Update is still on the call stack.
    void OnExpired() { m_timer.reset(); }
};
} // namespace

TEST(Timer, FiresOnceOnTheUpdateThatReachesZero)
{
    Timer timer;
    ExpiryCounter counter;
    counter.m_timer = &timer;
    timer.GetExpiryChannel().AddListener(&counter, &ExpiryCounter::OnExpired);
    // A timer that was not started counts as expired.
    EXPECT_TRUE(timer.IsExpired());
    timer.Start(1000);
    EXPECT_FALSE(timer.Update(400));
    EXPECT_FALSE(timer.Update(400));
    EXPECT_FALSE(timer.IsExpired());
    EXPECT_TRUE(timer.Update(400));
    EXPECT_EQ(counter.m_fired, 1);
    // Listeners see the overshoot, 1000 - 1200 = -200; the remaining time is set to 0 only after
    // they have run.
    EXPECT_FLOAT_EQ(counter.m_remainingSeen, -200.0f);
    EXPECT_EQ(timer.GetTime(), 0.0f);
    // Update keeps returning true once expired but does not notify again.
    EXPECT_TRUE(timer.Update(16));
    EXPECT_EQ(counter.m_fired, 1);
}

TEST(Timer, ZeroStartAndStopNeverFire)
{
    Timer timer;
    ExpiryCounter counter;
    counter.m_timer = &timer;
    timer.GetExpiryChannel().AddListener(&counter, &ExpiryCounter::OnExpired);
    timer.Start(0);
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_TRUE(timer.Update(16));
    timer.Start(500);
    timer.Update(100);
    // Stop clears the remaining time without notifying, so the next Update finds nothing to fire.
    timer.Stop();
    EXPECT_EQ(timer.GetTime(), 0.0f);
    EXPECT_TRUE(timer.Update(16));
    EXPECT_EQ(counter.m_fired, 0);
}

TEST(Timer, AListenerMayDestroyTheTimer)
{
    Owner owner;
    owner.m_timer->GetExpiryChannel().AddListener(&owner, &Owner::OnExpired);
    owner.m_timer->Start(10);
    // After notifying its listeners Update must not touch the timer's members, and it still has to
    // return true.
    EXPECT_TRUE(owner.m_timer->Update(20));
    EXPECT_EQ(owner.m_timer, nullptr);
}
