#pragma once
// YDateTime: a plain Gregorian date and time, counted in seconds from the start of year 1 for
// arithmetic, written in a display form ("17.5.2024 9:05:07") and a sortable form
// ("2024-05-17 09:05:07") that Parse reads back. YFormatDuration shows a span in words.
#include "core/YString.h"

#include <cstdint>

class YDateTime {
public:
    // 1980-01-01 00:00:00.000000.
    YDateTime() = default;
    // The date and time that many seconds after the start of year 1; counts before it give
    // the start of year 1.
    explicit YDateTime(int64_t seconds);

    // The wall clock, universal or local (microsecond = milliseconds x 1000).
    static YDateTime NowUTC();
    static YDateTime NowLocal();

    static bool IsLeapYear(int year) noexcept;

    int64_t ToSeconds() const noexcept;
    int64_t ToMicroseconds() const noexcept;
    // Day of the year from 0; a month outside 1 to 12 counts as the nearer end.
    int GetDayOfYear() const noexcept;
    // "17.5.2024 9:05:07"
    YString ToDisplayText() const;
    // "2024-05-17 09:05:07"
    YString ToText() const;
    // Reads the ToText form, optionally with a microsecond count after a '.' ("09:05:07.25").
    // Fields it cannot read keep the defaults; a text without a space between date and time
    // throws "Invalid datetime format." (code 0).
    static YDateTime Parse(const YString& text);

    // Nothing checks that the fields hold a valid date.
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint32_t microsecond = 0;
    uint16_t year = 1980;
    uint8_t month = 1;
    uint8_t day = 1;
};

// A span in its two largest units: "1 days, 1 hours", "1 hours, 1 min", "0 min, 59 sec"
// (the templates are translated).
YString YFormatDuration(int64_t seconds);
