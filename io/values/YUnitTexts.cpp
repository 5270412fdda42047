/*
 * Turns plain numbers into short texts with a unit. Each function scales its argument, picks the
 * wording or the number of decimals from the size of the unrounded value, and hands the result to
 * the formatter. The helpers at the top do the rounding to whole numbers, and the shape blend also
 * draws on the shape name table, which must have been written by then.
 */
#include "io/values/YUnitTexts.h"

#include "core/YFormatter.h"
#include "io/values/YShapeNames.h"

#include <cmath>
#include <cstdint>

namespace {

// floor(x), plus 1 when the rest is at least a half; only for x well inside 64 bits.
int64_t RoundHalfUp(double x)
{
    // Testing the rest, not flooring x + 0.5, avoids a rounding error in that sum just below a
    // half. Halves go up for negative values too: -2.5 has floor -3 and rest 0.5, giving -2.
    double whole = std::floor(x);
    return int64_t(whole) + (x - whole >= 0.5 ? 1 : 0);
}

// A whole number as text. One beyond 64 bits, or not a number, is written from the double: a
// cast would be undefined.
YString WholeText(double whole)
{
    if (std::fabs(whole) < 0x1p63)
        return YString::FromInt64(int64_t(whole));
    return YString::FromDouble(whole, 0);
}

// RoundHalfUp for any value, as text.
YString RoundedText(double x)
{
    double whole = std::floor(x);
    return WholeText(whole + (x - whole >= 0.5 ? 1 : 0));
}

YString Format(const char* format, double value)
{
    return YFormatter(format).Arg(value).GetText();
}

YString ShapeName(int index)
{
    // The index is not checked: YSplitShapePosition gives 0 to 14, so both it and the next one are
    // within the table.
    return YString(YShapeNames[index]);
}

} // namespace

YString YFormatPercent(double fraction)
{
    return Format(std::fabs(fraction) < 0.01 ? "{0.2}%" : "{0.1}%", fraction * 100);
}

YString YFormatDecibels(double amplitude)
{
    if (std::fabs(amplitude) < 1e-50)
        return "silence";
    // Zero has returned above, as its logarithm is minus infinity. 0.5 gives about -6.02 and keeps
    // two decimals.
    double decibels = 20 * std::log10(amplitude);
    return Format(std::fabs(decibels) < 10 ? "{0;.2} dB" : "{0;.1} dB", decibels);
}

YString YFormatFrequency(double hertz)
{
    double a = std::fabs(hertz);
    if (a < 0.00001)
        return "0 Hz";
    if (a < 1)
        return Format("{0;.4} Hz", hertz);
    if (a < 10)
        return Format("{0;.2} Hz", hertz);
    if (a < 100)
        return Format("{0;.1} Hz", hertz);
    // Below 10000 the cast in RoundHalfUp is sure to fit. 9999.6 still lands here and reads "10000
    // Hz"; nan fails every test and falls through to the last return.
    if (a < 10000)
        return YFormatter("{0} Hz").Arg(RoundHalfUp(hertz)).GetText();
    return Format("{0;.1} kHz", hertz * 0.001);
}

YString YFormatPan(double position)
{
    if (std::fabs(position) < 1e-50)
        return "center";
    // The side is in the word, so the number is made positive. A small offset such as -0.004
    // truncates to "0% left", not "center".
    if (position < 0)
        return YFormatter("{0}% left").Arg(WholeText(std::trunc(-100 * position))).GetText();
    return YFormatter("{0}% right").Arg(WholeText(std::trunc(100 * position))).GetText();
}

YString YFormatDegrees(double fraction)
{
    YString degree = YString::FromChar(0x00B0);
    if (std::fabs(fraction) < 1e-50)
        return YFormatter("0{0} (0%)").Arg(degree).GetText();
    // Degrees are rounded to whole ones while the percentage keeps a decimal: 0.126 is 45.36
    // degrees and reads 45 with 12.6%.
    return YFormatter("{0}{1} ({2.1}%)")
        .Arg(RoundedText(fraction * 360))
        .Arg(degree)
        .Arg(fraction * 100)
        .GetText();
}

YString YFormatMilliseconds(double seconds)
{
    double a = std::fabs(seconds);
    if (a < 1e-50)
        return "0 ms";
    double milliseconds = seconds * 1000;
    // The limits are in seconds, the printed number in milliseconds: 0.0005 s falls under the
    // second limit and reads "0.50 ms".
    YString text;
    if (a < 0.0001)
        text = YString::FromDouble(milliseconds, 3);
    else if (a < 0.001)
        text = YString::FromDouble(milliseconds, 2);
    else if (a < 0.01)
        text = YString::FromDouble(milliseconds, 1);
    else
        text = RoundedText(milliseconds);
    return text.Append(" ms");
}

YString YFormatShapeMix(double position)
{
    int index = 0;
    double fraction = YSplitShapePosition(position, index);
    // Rounding comes before the tests, so no blend shows a 0% or 100% part. 4.25 gives index 4 and
    // 25, leaving 75 for shape 4; 4.996 rounds to 100 and shows shape 5 alone.
    int64_t percent = RoundHalfUp(fraction * 100);
    if (percent == 0)
        return ShapeName(index);
    if (percent == 100)
        return ShapeName(index + 1);
    return YFormatter("{0}% {1}, {2}% {3}")
        .Arg(100 - percent)
        .Arg(ShapeName(index))
        .Arg(percent)
        .Arg(ShapeName(index + 1))
        .GetText();
}

YString YFormatPercentCallback(double fraction)
{
    return YFormatPercent(fraction);
}
