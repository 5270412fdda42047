/*
 * Pins down the calendar arithmetic of YDateTime, its texts and parser, its wall clock source and
 * the wording of durations. Make builds a moment field by field and ExpectFields compares one, so
 * most tests turn fields into seconds or text and back again. Expected counts come partly from a
 * table computed with Python. Two tests replace process-wide state, the clock and the translation
 * table, and put it back before they end, since later tests rely on the defaults.
 */
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YTranslationTable.h"
#include "platform/YPlatformTime.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The casts do not check ranges, so a test can build impossible dates such as month 13 or day 40.
// The microsecond keeps its default of 0.
YDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    YDateTime t;
    t.year = uint16_t(year);
    t.month = uint8_t(month);
    t.day = uint8_t(day);
    t.hour = uint8_t(hour);
    t.minute = uint8_t(minute);
    t.second = uint8_t(second);
    return t;
}

struct Row {
    int year, month, day, hour, minute, second;
    // Counted from the start of year 1, which is second 0.
    int64_t seconds;
};

// Random moments of years 1 to 9999 with Python's count of seconds.
const Row kPythonTable[] = {
#include "tests/core/YDateTimeTable.inc"
};

void ExpectFields(const YDateTime& t, int year, int month, int day, int hour, int minute,
                  int second, uint32_t microsecond = 0)
{
    EXPECT_EQ(t.year, year);
    EXPECT_EQ(t.month, month);
    EXPECT_EQ(t.day, day);
    EXPECT_EQ(t.hour, hour);
    EXPECT_EQ(t.minute, minute);
    EXPECT_EQ(t.second, second);
    EXPECT_EQ(t.microsecond, microsecond);
}

} // namespace

TEST(YDateTime, DefaultsTo1980)
{
    ExpectFields(YDateTime(), 1980, 1, 1, 0, 0, 0);
}

TEST(YDateTime, SecondsOfKnownDates)
{
    EXPECT_EQ(Make(1, 1, 1).ToSeconds(), 0);
    // 1979 full years hold 1979 * 365 + 479 leap days = 722814 days, and 722814 * 86400 gives this
    // count.
    EXPECT_EQ(Make(1980, 1, 1).ToSeconds(), 62451129600LL);
    EXPECT_EQ(Make(2000, 3, 1).ToSeconds(), 63087465600LL);
    YDateTime t = Make(2004, 12, 31, 23, 59, 59);
    t.microsecond = 250;
    EXPECT_EQ(t.ToMicroseconds(), t.ToSeconds() * 1000000 + 250);
    ExpectFields(YDateTime(0), 1, 1, 1, 0, 0, 0);
}

TEST(YDateTime, SecondsMatchPythonBothWaysForYears1To9999)
{
    for (const Row& r : kPythonTable) {
        YDateTime t = Make(r.year, r.month, r.day, r.hour, r.minute, r.second);
        ASSERT_EQ(t.ToSeconds(), r.seconds) << r.year << "-" << r.month << "-" << r.day;
        YDateTime back(r.seconds);
        // Comparing the sortable texts checks all six fields at once.
        ASSERT_EQ(back.ToText(), t.ToText()) << r.seconds;
    }
}

TEST(YDateTime, EveryDayOfEveryYearSurvivesTheRoundTrip)
{
    // Day by day through 400 years, which hold every kind of year end and leap day.
    int64_t seconds = Make(1600, 1, 1).ToSeconds();
    // 400 years are 400 * 365 + 97 = 146097 days. Adding 86399 picks the last second of each day,
    // where a rounding slip would move the result into the next day.
    for (int day = 0; day < 146097; ++day, seconds += 86400) {
        YDateTime t(seconds + 86399);
        ASSERT_EQ(t.ToSeconds(), seconds + 86399) << day;
        ASSERT_EQ(t.hour, 23);
    }
    YDateTime last(Make(9999, 12, 31, 23, 59, 59).ToSeconds());
    ExpectFields(last, 9999, 12, 31, 23, 59, 59);
}

TEST(YDateTime, NegativeCountsGiveTheStartOfYearOne)
{
    // Negative counts are clamped: -1 gives the same moment as 0.
    ExpectFields(YDateTime(-1), 1, 1, 1, 0, 0, 0);
}

TEST(YDateTime, LeapYears)
{
    struct Case { int year; bool leap; };
    // Years 0 and -4 are divisible by 4 and still expected to be false, so the divisibility rule
    // applies to positive years only.
    for (Case c : {Case{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false},
                   {1600, true}, {4, true}, {1, false}, {0, false}, {-4, false}})
        EXPECT_EQ(YDateTime::IsLeapYear(c.year), c.leap) << c.year;
}

TEST(YDateTime, DayOfYearClampsTheMonth)
{
    struct Case { int year, month, day, expected; };
    // The result counts from 0, so January 1 is day 0. For 2024-03-01 it is 31 + 29 + 1 - 1 = 60,
    // and for day 40 of February it is 31 + 40 - 1 = 70.
    const Case cases[] = {
        {2024, 3, 1, 60}, {2023, 3, 1, 59}, {2024, 12, 31, 365}, {2023, 12, 31, 364},
        {2023, 13, 1, 334},   // counts as December
        {2023, 127, 1, 334},
        {2023, 0, 5, 4},      // counts as January
        {2023, 200, 5, 4},    // 200 reads as a negative 8-bit number
        {2023, 2, 40, 70},    // the day is taken as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.year, c.month, c.day).GetDayOfYear(), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(YDateTime, Texts)
{
    YDateTime t = Make(2024, 5, 17, 9, 5, 7);
    EXPECT_EQ(U16(t.ToText()), u"2024-05-17 09:05:07");
    EXPECT_EQ(U16(t.ToDisplayText()), u"17.5.2024 9:05:07");
    EXPECT_EQ(U16(Make(33, 12, 1, 23, 0, 0).ToText()), u"0033-12-01 23:00:00");
    // Day, month, year and hour are written without leading zeros here, while minutes and seconds
    // keep two digits.
    EXPECT_EQ(U16(Make(33, 12, 1, 23, 0, 0).ToDisplayText()), u"1.12.33 23:00:00");
}

TEST(YDateTime, ParseReadsTheSortableForm)
{
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;
        uint32_t microsecond;
    };
    // Digits after the point are a plain number of microseconds, so .25 gives 25 and not 250000.
    const Case cases[] = {
        {"  2024-05-17 09:05:07 ", 2024, 5, 17, 9, 5, 7, 0},
        {"2024-05-17 09:05:07.25", 2024, 5, 17, 9, 5, 7, 25},
        {"2024-05-17 09:05:07.500000", 2024, 5, 17, 9, 5, 7, 500000},
        {"x 12:00:00", 0, 1, 1, 12, 0, 0, 0},           // a field without digits reads 0
        {"2024-xx-17 12:00:00", 2024, 0, 1, 12, 0, 0, 0},  // ... and stops the rest
        {"2024-05 12", 2024, 5, 1, 12, 0, 0, 0},        // missing fields keep their defaults
        {"2024/05/17 12:00", 2024, 1, 1, 12, 0, 0, 0},
        {"\t2024-05-17  9:5:7\n", 2024, 5, 17, 0, 0, 0, 0},  // the time starts with a space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectFields(YDateTime::Parse(c.text), c.year, c.month, c.day, c.hour, c.minute,
                     c.second, c.microsecond);
    }
    YDateTime t = Make(2024, 5, 17, 9, 5, 7);
    ExpectFields(YDateTime::Parse(t.ToText()), 2024, 5, 17, 9, 5, 7);
}

TEST(YDateTime, ParseWithoutASpaceThrows)
{
    // Outer blanks are dropped before the separating space is looked for, so a text of blanks has
    // none. A tab does not separate date and time.
    for (const char* text : {"2024-05-17", "", "   ", "2024-05-17\t09:05:07"}) {
        EXPECT_YEXCEPTION(YDateTime::Parse(text), u"Invalid datetime format.", 0)
            << "'" << text << "'";
    }
}

TEST(YDateTime, NowComesFromTheReplaceableWallClock)
{
    // The fake clock gives local time another day than UTC, so a mixed-up flag would show. Its 123
    // milliseconds must arrive as 123000 microseconds.
    YPlatformSetNow([](bool local) {
        YPlatformCalendarTime now;
        now.year = 2024;
        now.month = 5;
        now.day = local ? 18 : 17;
        now.hour = 23;
        now.minute = 59;
        now.second = 58;
        now.millisecond = 123;
        return now;
    });
    ExpectFields(YDateTime::NowUTC(), 2024, 5, 17, 23, 59, 58, 123000);
    ExpectFields(YDateTime::NowLocal(), 2024, 5, 18, 23, 59, 58, 123000);
    // Null brings the system clock back, which the next line confirms.
    YPlatformSetNow(nullptr);
    EXPECT_GE(YDateTime::NowUTC().year, 2020);
}

TEST(YFormatDuration, TwoLargestUnits)
{
    struct Case { int64_t seconds; const char16_t* text; };
    // 90061 is 86400 + 3600 + 60 + 1; only days and hours are shown and the rest is cut off, not
    // rounded. Minutes are the larger unit even when they are 0.
    for (Case c : {Case{90061, u"1 days, 1 hours"}, {3700, u"1 hours, 1 min"},
                   {59, u"0 min, 59 sec"}, {86399, u"23 hours, 59 min"},
                   {86400, u"1 days, 0 hours"}, {0, u"0 min, 0 sec"}, {3600, u"1 hours, 0 min"}})
        EXPECT_EQ(U16(YFormatDuration(c.seconds)), c.text) << c.seconds;
}

TEST(YFormatDuration, TemplatesAreTranslated)
{
    auto table = std::make_unique<YTranslationTable>();
    // The lookup key is the template with its placeholders, so the numbers are filled in after
    // translation.
    table->Add("{0} min, {1} sec", "", "{0} Min. {1} Sek.");
    YInstallTranslationTable(std::move(table));
    EXPECT_EQ(U16(YFormatDuration(61)), u"1 Min. 1 Sek.");
    YRemoveTranslationTable();
}
