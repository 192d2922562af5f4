/*
 * Converts between a 32-bit count of seconds and calendar fields using integer arithmetic, and
 * reads the current time from a replaceable source or the system clock. GetDate splits the seconds
 * into days and a second of the day, then finds the date through CivilFromDays; SecondsFromCivil
 * goes the other way through DaysFromCivil. Week numbers and text are built on GetDate. The clock
 * source is one shared variable, so setting it affects Now and the functions that call it.
 */
#include "engine/Core/Time.h"

#include <ctime>
#include <utility>

namespace Kelvane::Engine {

namespace {
constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12), and back.
// Years are counted from 1 March so that the leap day ends the year.
int64_t DaysFromCivil(int64_t _year, uint32_t _month, uint32_t _day)
{
    // January and February belong to the year that began the March before.
    _year -= _month <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down: -1
    // becomes -400 and gives era -1.
    const int64_t era = (_year >= 0 ? _year : _year - 399) / 400;
    const auto yearOfEra = static_cast<uint32_t>(_year - era * 400);
    // Five months from March span 153 days, which gives the month starts without a table. January
    // is month 10, and (153 * 10 + 2) / 5 puts it 306 days after 1 March.
    const uint32_t dayOfYear = (153 * (_month > 2 ? _month - 3 : _month + 9) + 2) / 5 + _day - 1;
    const uint32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 moves day 0 from 1 March of year 0 to 1 January 1970.
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

struct Civil {
    int64_t m_year;
    uint32_t m_month; // 1-12
    uint32_t m_day;
};

Civil CivilFromDays(int64_t _days)
{
    _days += 719468;
    const int64_t era = (_days >= 0 ? _days : _days - 146096) / 146097;
    const auto dayOfEra = static_cast<uint32_t>(_days - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes
    // 145999 and so gives year 399, not 400.
    const uint32_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 306 gives 1532 / 153 = 10, which is January.
    const uint32_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const uint32_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const uint32_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

Time::ClockSource g_clockSource;

void AppendTwoDigits(String& _text, uint32_t _value)
{
    if (_value < 10)
        _text += "0";
    _text += String::FromInt(static_cast<int32_t>(_value));
}
} // namespace

int64_t Time::SecondsFromCivil(int64_t _year, uint32_t _month, uint32_t _day, int64_t _secondOfDay)
{
    return DaysFromCivil(_year, _month, _day) * kSecondsPerDay + _secondOfDay;
}

Time Time::Now() { return Time(g_clockSource ? g_clockSource() : static_cast<uint32_t>(std::time(nullptr))); }

void Time::SetClockSource(ClockSource _source) { g_clockSource = std::move(_source); }

Time Time::LocalNow(bool _daylightSaving) { return ToLocal(Now(), _daylightSaving); }

Time Time::ToLocal(Time _time, bool _daylightSaving)
{
    const std::time_t utc = static_cast<std::time_t>(uint32_t(_time));
    std::tm local{};
    localtime_r(&utc, &local);
    local.tm_isdst = _daylightSaving ? 1 : 0;
    // Reading local fields as if they were UTC adds the zone's offset: noon UTC in a zone two
    // hours ahead gives 14:00, 7200 seconds more. tm counts years from 1900 and months from 0.
    const int64_t seconds = SecondsFromCivil(local.tm_year + 1900, static_cast<uint32_t>(local.tm_mon + 1),
                                             static_cast<uint32_t>(local.tm_mday),
                                             local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    return Time(static_cast<uint32_t>(seconds));
}

Time::Date Time::GetDate(Time _time)
{
    const int64_t days = uint32_t(_time) / kSecondsPerDay;
    const auto secondOfDay = static_cast<uint32_t>(uint32_t(_time) % kSecondsPerDay);
    const Civil civil = CivilFromDays(days);
    Date date;
    date.m_dayOfYear = static_cast<uint16_t>(days - DaysFromCivil(civil.m_year, 1, 1));
    date.m_year = static_cast<uint16_t>(civil.m_year);
    date.m_month = static_cast<int32_t>(civil.m_month) - 1;
    date.m_dayOfMonth = static_cast<uint8_t>(civil.m_day);
    date.m_weekday = static_cast<int32_t>((days + 4) % 7); // 1 January 1970 was a Thursday
    date.m_hour = static_cast<uint8_t>(secondOfDay / 3600);
    date.m_minute = static_cast<uint8_t>(secondOfDay / 60 % 60);
    date.m_second = static_cast<uint8_t>(secondOfDay % 60);
    return date;
}

int32_t Time::GetWeekOfYear() { return GetWeekOfYear(LocalNow(false)); }

int32_t Time::GetWeekOfYear(Time _localTime)
{
    const Date date = GetDate(_localTime);
    // Going back by whole days lands on 1 January of the same year.
    const Date january1 = GetDate(Time(uint32_t(_localTime) - date.m_dayOfYear * uint32_t(kSecondsPerDay)));
    // Weeks turn on Sunday. If 1 January is a Thursday (4), Sunday 4 January has day of year 3: 9
    // / 7 is 1, and 0 < 4 adds 1, so week 2 begins.
    return (date.m_dayOfYear + 6) / 7 + (date.m_weekday < january1.m_weekday ? 1 : 0);
}

String Time::ToString(Time _time, bool _timeOnly)
{
    const Date date = GetDate(_time);
    String text;
    if (!_timeOnly) {
        text += String::FromInt(date.m_year);
        text += "/";
        text += String::FromInt(date.m_month + 1);
        text += "/";
        text += String::FromInt(date.m_dayOfMonth);
        text += " ";
    }
    text += String::FromInt(date.m_hour);
    text += ":";
    AppendTwoDigits(text, date.m_minute);
    text += ":";
    AppendTwoDigits(text, date.m_second);
    return text;
}

Time::TimeOfDay Time::GetTimeOfDay(uint32_t _seconds)
{
    TimeOfDay split;
    // 32 bits of seconds hold at most 49710 days, which fits 16 bits.
    split.m_days = static_cast<uint16_t>(_seconds / kSecondsPerDay);
    split.m_seconds = static_cast<uint8_t>(_seconds % 60);
    split.m_minutes = static_cast<uint8_t>(_seconds / 60 % 60);
    split.m_hours = static_cast<int32_t>(_seconds / 3600 % 24);
    return split;
}

// The unsigned difference wraps and is then read as signed, so 5 against 7 gives -2.
int32_t Time::Compare(Time _a, Time _b) { return static_cast<int32_t>(uint32_t(_a) - uint32_t(_b)); }

} // namespace Kelvane::Engine
