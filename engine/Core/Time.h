#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <functional>

namespace Kelvane::Engine {

// Seconds since 1 January 1970 UTC, in 32 unsigned bits. Maps and save records
// hold it by value. "Local" values are wall-clock times expressed as if UTC.
class Time {
public:
    struct Date {
        uint16_t m_dayOfYear; // 0-365
        uint16_t m_year;
        int32_t m_month;      // 0-11
        uint8_t m_dayOfMonth; // 1-31
        int32_t m_weekday;    // 0 = Sunday
        uint8_t m_hour;
        uint8_t m_minute;
        uint8_t m_second;
    };

    struct TimeOfDay {
        uint16_t m_days;
        uint8_t m_seconds;
        uint8_t m_minutes;
        int32_t m_hours;
    };

    constexpr Time(uint32_t _seconds = 0) : m_seconds(_seconds) {}
    constexpr operator uint32_t() const { return m_seconds; }

    // The wall clock, through the clock source.
    static Time Now();
    // Where Now reads the wall clock; null restores the system's. A replayed run reads its own
    // clock through it, so nothing it does or saves depends on the date it runs on.
    using ClockSource = std::function<uint32_t()>;
    static void SetClockSource(ClockSource _source);
    // The local calendar time of now, converted back to seconds as if it were UTC
    // (now plus the local offset). The daylight-saving flag takes no part.
    static Time LocalNow(bool _daylightSaving);
    // The same for any UTC time (LocalNow is ToLocal of Now).
    static Time ToLocal(Time _time, bool _daylightSaving);
    // The UTC calendar fields.
    static Date GetDate(Time _time);
    // Week number of the current local date.
    static int32_t GetWeekOfYear();
    // Week number of a local time: (day of year + 6) / 7, plus 1 when its weekday
    // comes before the weekday of 1 January.
    static int32_t GetWeekOfYear(Time _localTime);
    // "2018/3/5 7:08:09" from the UTC fields; with _timeOnly "7:08:09".
    static String ToString(Time _time, bool _timeOnly);
    // A duration split into days, hours, minutes and seconds.
    static TimeOfDay GetTimeOfDay(uint32_t _seconds);
    // _a - _b: negative, 0 or positive as _a is earlier, equal or later (within 68 years).
    static int32_t Compare(Time _a, Time _b);

    // Seconds since 1970 of a UTC calendar date and time (month 1-12).
    static int64_t SecondsFromCivil(int64_t _year, uint32_t _month, uint32_t _day, int64_t _secondOfDay);

private:
    uint32_t m_seconds;
};

inline Time operator+(Time _time, int32_t _seconds) { return Time(uint32_t(_time) + static_cast<uint32_t>(_seconds)); }

} // namespace Kelvane::Engine
