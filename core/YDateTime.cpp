/*
 * Converts between a count of seconds from the start of year 1 and separate calendar fields, and
 * between those fields and text. The constructor splits the day count into blocks of 400, 100, 4
 * and 1 years and then looks up the month; ToSeconds rebuilds the count from the elapsed years and
 * GetDayOfYear. Both directions read the same month table and leap rule, so they must change
 * together.
 */
#include "core/YDateTime.h"

#include "core/YException.h"
#include "core/YFormatScanner.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformTime.h"

#include <algorithm>

namespace {

// Days of the year before each month, indexed by month - 1; the second row is for leap years.
constexpr int kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

constexpr int64_t kSecondsPerDay = 86400;
// Leap days are included: 400 x 365 + 97, 100 x 365 + 24 and 4 x 365 + 1. Four centuries make
// 146096 days, one short of the full cycle.
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;

YDateTime FromCalendar(const YPlatformCalendarTime& now)
{
    YDateTime time;
    time.hour = uint8_t(now.hour);
    time.minute = uint8_t(now.minute);
    time.second = uint8_t(now.second);
    time.microsecond = uint32_t(now.millisecond) * 1000;
    time.year = uint16_t(now.year);
    time.month = uint8_t(now.month);
    time.day = uint8_t(now.day);
    return time;
}

} // namespace

bool YDateTime::IsLeapYear(int year) noexcept
{
    return year >= 1 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

YDateTime::YDateTime(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    int64_t t = seconds % kSecondsPerDay;
    hour = uint8_t(t / 3600);
    minute = uint8_t(t / 60 % 60);
    second = uint8_t(t % 60);
    microsecond = 0;

    // Day 0 is 1 January of year 1; the calendar repeats every 400 years.
    int64_t days = seconds / kSecondsPerDay;
    int64_t cycles = days / kDaysPer400Years;
    days %= kDaysPer400Years;
    // Without the two limits the last day of a cycle, 146096, would count as a fifth century.
    // Limited to 3 it leaves 36524 days, then 24 quads and 1460 days, then 3 years and 365 days:
    // 31 December of year 400.
    int64_t centuries = std::min<int64_t>(days / kDaysPer100Years, 3);  // the 400th year is long
    days -= centuries * kDaysPer100Years;
    int64_t quads = days / kDaysPer4Years;
    days %= kDaysPer4Years;
    int64_t years = std::min<int64_t>(days / 365, 3);  // so is the 4th
    days -= years * 365;
    int64_t fullYear = cycles * 400 + centuries * 100 + quads * 4 + years + 1;
    year = uint16_t(fullYear);

    const int* before = kDaysBefore[IsLeapYear(int(fullYear)) ? 1 : 0];
    int m = 11;
    // Stops at January at the latest, since its entry is 0 and days is never negative.
    while (before[m] > days)
        --m;
    month = uint8_t(m + 1);
    day = uint8_t(days - before[m] + 1);
}

YDateTime YDateTime::NowUTC()
{
    return FromCalendar(YPlatformNow(false));
}

YDateTime YDateTime::NowLocal()
{
    return FromCalendar(YPlatformNow(true));
}

int YDateTime::GetDayOfYear() const noexcept
{
    int m = int8_t(month);  // 128 and up read as negative
    // Keeps the table index within 0 to 11: month 13 counts as December, but 200 reads as -56 and
    // counts as January.
    m = m > 12 ? 12 : (m < 1 ? 1 : m);
    return day + kDaysBefore[IsLeapYear(year) ? 1 : 0][m - 1] - 1;
}

int64_t YDateTime::ToSeconds() const noexcept
{
    int64_t y = int64_t(year) - 1;
    // Whole years before this one, their leap days, then the days within it. For 2024-05-17:
    // 738395 + 505 - 20 + 5 + 137 = 739022.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + GetDayOfYear();
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

int64_t YDateTime::ToMicroseconds() const noexcept
{
    return ToSeconds() * 1000000 + microsecond;
}

YString YDateTime::ToDisplayText() const
{
    YString date = YFormatter("{2}.{1}.{0}").Arg(year).Arg(month).Arg(day).GetText();
    YString time = YFormatter("{0}:{1;02}:{2;02}").Arg(hour).Arg(minute).Arg(second).GetText();
    return date + " " + time;
}

YString YDateTime::ToText() const
{
    YString date = YFormatter("{0:04}-{1:02}-{2:02}").Arg(year).Arg(month).Arg(day).GetText();
    YString time = YFormatter("{0:02}:{1:02}:{2:02}").Arg(hour).Arg(minute).Arg(second).GetText();
    return date + " " + time;
}

YDateTime YDateTime::Parse(const YString& text)
{
    YDateTime result;
    YString trimmed = text;
    trimmed.Trim();
    int space = trimmed.Find(u' ');
    if (space < 0)
        throw YException("Invalid datetime format.");

    // Starts from the default, so a year the scanner leaves unread is written back as 1980.
    auto year = int16_t(result.year);
    YFormatScanner(YString("{0:04}-{1:02}-{2:02}"), trimmed.Substring(0, space))
        .ExtractShort(year)
        .ExtractByte(result.month)
        .ExtractByte(result.day);
    result.year = uint16_t(year);

    auto microsecond = int32_t(result.microsecond);
    YFormatScanner(YString("{0:02}:{1:02}:{2:02}.{3}"),
                   trimmed.Substring(space + 1, trimmed.GetLength() - space - 1))
        .ExtractByte(result.hour)
        .ExtractByte(result.minute)
        .ExtractByte(result.second)
        .ExtractInt(microsecond);
    result.microsecond = uint32_t(microsecond);
    return result;
}

// Smaller units are cut off, not rounded: 172799 seconds, one short of two days, gives 1 day and
// 23 hours.
YString YFormatDuration(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds - days * 86400;
    int64_t hours = rest / 3600;
    if (days >= 1)
        return YFormatter(YTranslate("{0} days, {1} hours")).Arg(days).Arg(hours).GetText();
    rest -= hours * 3600;
    int64_t minutes = rest / 60;
    if (hours >= 1)
        return YFormatter(YTranslate("{0} hours, {1} min")).Arg(hours).Arg(minutes).GetText();
    return YFormatter(YTranslate("{0} min, {1} sec")).Arg(minutes).Arg(rest - minutes * 60)
        .GetText();
}
