/*
 * Checks the functions that render a number as text with a unit, and the shape names found by
 * position or by name. The formatter tests pass a table of numbers and expected UTF-16 texts to
 * one helper, which calls the formatter through a pointer. The shape tests call YWriteShapeNames
 * before they read any name.
 */
#include "io/values/YShapeNames.h"
#include "io/values/YUnitTexts.h"
#include "tests/support/YTestText.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct TextCase {
    double number;
    const char16_t* text;
};

// A failed case does not stop the loop, so one run reports every wrong text with its number.
void ExpectTexts(YString (*render)(double), std::initializer_list<TextCase> cases,
                 const char* what)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(U16(render(c.number)), c.text) << what << " of " << c.number;
}

} // namespace

TEST(YUnitTexts, Percent)
{
    // The input is a fraction. Below 1 percent a second decimal appears: 0.005 gives 0.50%, 0.01
    // gives 1.0%.
    ExpectTexts(&YFormatPercent,
                {{0, u"0.00%"}, {0.01, u"1.0%"}, {-0.5, u"-50.0%"}, {0.5, u"50.0%"},
                 {0.005, u"0.50%"}, {1, u"100.0%"}},
                "YFormatPercent");
    EXPECT_EQ(U16(YFormatPercentCallback(0.25)), u"25.0%");
}

TEST(YUnitTexts, Decibels)
{
    // The text is 20 x log10 of the factor: 0.01 gives -40. Zero has no logarithm and gets a word
    // instead.
    ExpectTexts(&YFormatDecibels,
                {{0, u"silence"}, {1, u"0.00 dB"}, {0.5, u"-6.02 dB"}, {0.01, u"-40.0 dB"},
                 {2, u"6.02 dB"}, {10, u"20.0 dB"}},
                "YFormatDecibels");
}

TEST(YUnitTexts, Frequency)
{
    // The unit is chosen before rounding, so 9999.6 shows as 10000 Hz and not as 10.0 kHz. Halves
    // go up: 440.5 gives 441.
    ExpectTexts(&YFormatFrequency,
                {{0.5, u"0.5000 Hz"}, {440.5, u"441 Hz"}, {440.49, u"440 Hz"},
                 {9999.6, u"10000 Hz"}, {10000, u"10.0 kHz"}, {20000, u"20.0 kHz"},
                 {0.000001, u"0 Hz"}, {5, u"5.00 Hz"}, {50, u"50.0 Hz"}, {-50, u"-50.0 Hz"}},
                "YFormatFrequency");
}

TEST(YUnitTexts, Pan)
{
    // The percentage is truncated: 0.29 x 100 is just under 29 in a double, so 28 is shown. The
    // huge inputs exceed a 64-bit integer.
    ExpectTexts(&YFormatPan,
                {{-1, u"100% left"}, {0, u"center"}, {0.29, u"28% right"}, {1, u"100% right"},
                 {-0.005, u"0% left"}, {6.7e26, u"66999999999999991269539446784% right"},
                 {-1e17, u"10000000000000000000% left"}, {INFINITY, u"inf% right"}},
                "YFormatPan");
}

TEST(YUnitTexts, Degrees)
{
    ExpectTexts(&YFormatDegrees,
                {{0, u"0\u00b0 (0%)"}, {0.5, u"180\u00b0 (50.0%)"}, {0.25, u"90\u00b0 (25.0%)"},
                 {1, u"360\u00b0 (100.0%)"}, 
                 {1e30, u"360000000000000040935462147194880\u00b0 (100000000000000005366162204393472.0%)"}},
                "YFormatDegrees");
}

TEST(YUnitTexts, Milliseconds)
{
    // The input is in seconds: 0.0125 is 12.5 ms, shown as 13.
    ExpectTexts(&YFormatMilliseconds,
                {{0, u"0 ms"}, {0.00005, u"0.050 ms"}, {0.0099, u"9.9 ms"}, {0.01, u"10 ms"},
                 {0.5, u"500 ms"}, {0.0005, u"0.50 ms"}, {0.005, u"5.0 ms"},
                 {0.0125, u"13 ms"}, {-2.5e3, u"-2500000 ms"}, {1e16, u"10000000000000000000 ms"},
                 {-INFINITY, u"-inf ms"}, {NAN, u"nan ms"}},
                "YFormatMilliseconds");
}

TEST(YUnitTexts, ShapeMix)
{
    YWriteShapeNames();
    // The fraction weighs the next shape: 2.25 is 75% of shape 2 and 25% of shape 3. At 2.004 the
    // share of 0.4% is dropped.
    ExpectTexts(&YFormatShapeMix,
                {{2.25, u"75% Sine power 8, 25% Sine power 4"}, {2.004, u"Sine power 8"},
                 {2.996, u"Sine power 4"}, {15, u"Mess"}, {20, u"Mess"}, {0, u"Exponencial"},
                 {-3, u"Exponencial"}, {14.5, u"50% Noise, 50% Mess"}},
                "YFormatShapeMix");
}

TEST(YShapeNames, SplitAndNames)
{
    struct Case { double position; int index; double fraction; };
    // The last position, 15, is split as 14 plus a full 1, so index + 1 still names a shape.
    for (Case c : {Case{2.25, 2, 0.25}, {15, 14, 1}, {20, 14, 1}, {-0.5, 0, 0}, {0, 0, 0},
                   {14.5, 14, 0.5}}) {
        int index = -1;
        EXPECT_DOUBLE_EQ(YSplitShapePosition(c.position, index), c.fraction) << c.position;
        EXPECT_EQ(index, c.index) << c.position;
    }
    YWriteShapeNames();
    EXPECT_STREQ(YShapeNames[0], "Exponencial");
    EXPECT_STREQ(YShapeNames[15], "Mess");
    EXPECT_EQ(YFindShapeName("sine power 4"), 3);
    // The whole name must match, since the earlier "Sine power 4" also begins with this text.
    EXPECT_EQ(YFindShapeName("Sine"), 5);
    EXPECT_EQ(YFindShapeName("Sine 4-root"), 10);
    EXPECT_EQ(YFindShapeName("Sawtooth"), -1);
}
