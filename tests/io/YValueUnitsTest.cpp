/*
 * Checks the value classes that show, read and step a number in a unit such as percent, hertz,
 * decibel or millisecond. Make builds a value from a type key with a known start and range; tests
 * that need a special range or step build one directly. The held number is compared with its text
 * in both directions, and with its position from 0 to 1 in the range. Tests that expect shape
 * names call YWriteShapeNames first.
 */
#include "io/values/YShapeNames.h"
#include "io/values/YUnitTexts.h"
#include "io/values/YValueUnits.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestText.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

YValueBinding<double> Own(double start)
{
    return YValueBinding<double>::Own(start);
}

// The classes as the window loader makes them, by their "type" keys.
std::unique_ptr<YValue> Make(const char* type)
{
    std::string key = type;
    if (key == "stepdouble")
        return std::make_unique<YValueStepDouble>();
    if (key == "percents")
        return std::make_unique<YValuePercents>(Own(0), 0, 1);
    if (key == "frequency")
        return std::make_unique<YValueFrequency>(Own(1000), 20, 20000);
    // This value holds the base 10 logarithm, so a start of 2 stands for 100 Hz and the bounds are
    // about 1.301 and 4.301.
    if (key == "frequencylog")
        return std::make_unique<YValueFrequencyLog>(Own(2), std::log10(20.0), std::log10(20000.0));
    if (key == "frequencylinear")
        return std::make_unique<YValueFrequencyLinear>(Own(1000), 20, 20000);
    if (key == "volume")
        return std::make_unique<YValueVolume>(Own(1), 0, 1);
    if (key == "panorama")
        return std::make_unique<YValuePan>(Own(0), -1, 1);
    if (key == "pitch")
        return std::make_unique<YValuePitch>(Own(1), 0.25, 4);
    if (key == "timems")
        return std::make_unique<YValueTimeMS>(Own(1), 0, 1);
    if (key == "signalgeneratorshape")
        return std::make_unique<YValueSignalGeneratorShape>(Own(5), 0, 15);
    // The callers use the result unchecked, so a new type in their tables needs its key here
    // first.
    return nullptr;
}

// The values come from two class families. The pointer cast picks the family by giving null for
// the wrong one; the last reference cast throws std::bad_cast for a value of neither.
double NumberOf(YValue& value)
{
    return dynamic_cast<YValueNumber<double, double, 0, 0>*>(&value)
               ? dynamic_cast<YValueDouble&>(value).GetValue()
               : dynamic_cast<YValueLogDouble&>(value).GetValue();
}

} // namespace

TEST(YValueUnits, LoaderConstructionsShowTheirStart)
{
    YWriteShapeNames();
    struct Case { const char* type; const char16_t* shown; double smallStep, bigStep; };
    // Some steps follow the range: frequencylinear spans 19980 Hz, and a thousandth and a
    // hundredth of that are 19.98 and 199.8. Steps written as double(0.1f) are expected in single
    // precision, since 0.1f differs from 0.1 by about 1.5e-9, more than the tolerance of 1e-12.
    const Case cases[] = {
        {"stepdouble", u"0.0000", 0.1, 1},
        {"percents", u"0.00%", 0.001, 0.01},
        {"frequency", u"1000 Hz", 1, 100},
        {"frequencylog", u"100 Hz", 0.003, 0.03},
        {"frequencylinear", u"1000 Hz", 19.98, 199.8},
        {"volume", u"0.00 dB", double(0.0004f), double(0.1f)},
        {"panorama", u"center", double(0.01f), double(0.1f)},
        {"pitch", u"+1.00", 0.0375, 0.375},
        {"timems", u"1000 ms", double(0.001f), double(0.01f)},
        {"signalgeneratorshape", u"Sine", 0.015, 0.15},
    };
    for (const Case& c : cases) {
        std::unique_ptr<YValue> value = Make(c.type);
        EXPECT_EQ(U16(value->GetDisplayText()), c.shown) << c.type;
        auto* number = dynamic_cast<YValueDouble*>(value.get());
        auto* log = dynamic_cast<YValueLogDouble*>(value.get());
        double smallStep = number ? number->smallStep : log->smallStep;
        double bigStep = number ? number->bigStep : log->bigStep;
        EXPECT_NEAR(smallStep, c.smallStep, 1e-12) << c.type;
        EXPECT_NEAR(bigStep, c.bigStep, 1e-12) << c.type;
    }
}

TEST(YValueUnits, TypedTextIsReadInTheUnit)
{
    struct Case {
        const char* type;
        const char* text;
        bool result;
        double value;
    };
    // In this table a false result goes with a number left as it was. Worked values: -6.0206 dB is
    // 10^(-6.0206 / 20) = 0.5, and 1000 Hz is held as log10(1000) = 3. Zero and negative
    // frequencies have no logarithm, so 2 stays.
    const Case cases[] = {
        {"percents", "50", true, 0.5},
        {"percents", "250%", true, 1},       // clamped
        {"volume", "-6.0206", true, 0.5},
        {"volume", "silence", false, 1},     // reads 0 dB, which it holds already
        {"panorama", "50% left", true, 0.5}, // the number is read, the word is not
        {"panorama", "-20", true, -0.2},
        {"timems", "250 ms", true, 0.25},
        {"frequency", "440", true, 440},
        {"frequency", "5", true, 20},
        {"frequencylog", "1000", true, 3},
        {"frequencylog", "100", false, 2},    // holds 2 already
        {"frequencylog", "0", false, 2},
        {"frequencylog", "-5", false, 2},
        {"pitch", "+0.5", true, 0.5},
        {"stepdouble", "12.345", true, 12.35},  // onto the grid of 0.01
    };
    for (const Case& c : cases) {
        std::unique_ptr<YValue> value = Make(c.type);
        EXPECT_EQ(value->SetDisplayText(c.text), c.result) << c.type << " / " << c.text;
        EXPECT_NEAR(NumberOf(*value), c.value, 1e-4) << c.type << " / " << c.text;
    }

    // A full turn is 1, so 90 degrees is 90 / 360 = 0.25.
    YValueDegreesFrom01 degrees(Own(0), 0, 1);
    EXPECT_TRUE(degrees.ParseText("90"));
    EXPECT_DOUBLE_EQ(degrees.GetValue(), 0.25);
    EXPECT_EQ(U16(degrees.GetDisplayText()), u"90\u00b0 (25.0%)");

    // 33% is 6.6 steps of 0.05; rounded to 7 steps it is held as 0.35.
    YValueStepPercents stepPercents(Own(0), 0.05, 0, 1);
    EXPECT_TRUE(stepPercents.ParseText("33"));
    EXPECT_NEAR(stepPercents.GetValue(), 0.35, 1e-12);
    EXPECT_EQ(U16(stepPercents.GetDisplayText()), u"35.0%");
}

TEST(YValueUnits, StepDoubleClampsOntoItsGrid)
{
    YValueStepDouble value(Own(0), 0.25, 0, 1);
    EXPECT_DOUBLE_EQ(value.smallStep, 0.01) << "a step above a hundredth of the range";
    EXPECT_DOUBLE_EQ(value.bigStep, 0.1);
    struct Case { double held, clamped; };
    // Halves go up: 0.375 is 1.5 steps and becomes 2, 0.125 is half a step and becomes 1, while
    // 0.124 falls to 0.
    for (Case c : {Case{0.3, 0.25}, {0.375, 0.5}, {0.124, 0}, {0.125, 0.25}, {1.2, 1},
                   {-0.3, 0}}) {
        value.SetText(YString::FromDouble(c.held, 6));
        // Cleared so that the flag checked below can only come from Clamp.
        value.changed = false;
        value.Clamp();
        EXPECT_DOUBLE_EQ(value.GetValue(), c.clamped) << c.held;
        EXPECT_TRUE(value.changed) << "always";
    }

    // On the grid 0.9 would round to 1.0, above the maximum, so the bound has to win over the
    // grid.
    YValueStepDouble offGrid(Own(0), 0.25, 0.1, 0.9);
    offGrid.SetNormalized(1);
    EXPECT_DOUBLE_EQ(offGrid.GetValue(), 0.9) << "a bound off the grid can be held";

    YValueStepDouble fine(Own(0), 0.001, 0, 1);
    EXPECT_DOUBLE_EQ(fine.smallStep, 0.001);
    EXPECT_DOUBLE_EQ(fine.bigStep, 0.01);

    YValueStepDouble byDefault;
    EXPECT_EQ(byDefault.step, 0.01);
    EXPECT_EQ(byDefault.inverseStep, 100);
    YXMLItem item;
    item.SetAttribute("step", "0.5");
    item.SetAttribute("value", "3.3");
    byDefault.Configure(item);
    EXPECT_EQ(byDefault.step, 0.5);
    EXPECT_EQ(byDefault.inverseStep, 2);
    // A step of 0 adds nothing, which leaves only the rounding to be seen: 3.3 x 2 = 6.6, rounded
    // to 7, and 7 / 2 = 3.5.
    byDefault.Step(0);
    EXPECT_DOUBLE_EQ(byDefault.GetValue(), 3.5);

    YXMLItem zero;
    zero.SetAttribute("step", "0");
    byDefault.Configure(zero);
    byDefault.Clamp();
    EXPECT_DOUBLE_EQ(byDefault.GetValue(), 3.5) << "a zero step never makes nan";
}

TEST(YValueUnits, FrequencyPositionsAreLogarithmic)
{
    // The position is log10(200 / 20) / log10(20000 / 20) = 1 / 3. The middle is the square root
    // of 20 x 20000, about 632.46 Hz.
    YValueFrequency value(Own(200), 20, 20000);
    EXPECT_NEAR(value.GetNormalized(), 1.0 / 3, 1e-12);
    EXPECT_TRUE(value.SetNormalized(0.5));
    EXPECT_NEAR(value.GetValue(), 632.4555320336759, 1e-9);
    EXPECT_EQ(U16(value.GetTextAt(1.0 / 3)), u"200 Hz");
    EXPECT_EQ(U16(value.GetTextAt(1)), u"20.0 kHz");

    value.SetNormalized(0);
    EXPECT_NEAR(value.GetValue(), 20, 1e-9);
    // One step moves a thousandth of the way along the logarithmic range, from 20 Hz to about
    // 20.14 Hz.
    EXPECT_TRUE(value.Step(1));
    EXPECT_NEAR(value.GetNormalized(), 0.001, 1e-9) << "steps move the position";

    YXMLItem item;
    item.SetAttribute("min", "10");
    item.SetAttribute("max", "1000");
    value.Configure(item);
    EXPECT_DOUBLE_EQ(value.logMinimum, 1);
    EXPECT_DOUBLE_EQ(value.logMaximum, 3);
    value.SetNormalized(0.5);
    EXPECT_NEAR(value.GetValue(), 100, 1e-9);

    // Equal bounds leave a span of 0 to divide by; the position is 1 instead.
    YValueFrequency flat(Own(50), 50, 50);
    EXPECT_EQ(flat.GetNormalized(), 1);

    YXMLItem bad;
    bad.SetAttribute("min", "0");
    value.Configure(bad);
    EXPECT_EQ(value.GetNormalized(), 0) << "log10(0) must not hand a control nan";
    EXPECT_FALSE(value.SetNormalized(0.5));
    EXPECT_NEAR(value.GetValue(), 100, 1e-9) << "nor put nan in the variable";
}

TEST(YValueUnits, MenuTextsOfTheUnitClasses)
{
    YWriteShapeNames();
    YValueFrequencyLog log(Own(3), 1, 4);
    EXPECT_EQ(U16(log.GetDisplayText()), u"1000 Hz");
    EXPECT_EQ(U16(log.GetTextAt(0)), u"10.0 Hz");
    // Position p on the range -1 to 1 is 2p - 1, so 0.65 - 5e-13 below gives 0.3 - 1e-12. The
    // percentage is cut and not rounded, which is why the precision shows.
    YValuePan pan(Own(0), -1, 1);
    // 0.3 - 1e-12 shows 29% in double precision, 30% once rounded to single precision.
    EXPECT_EQ(U16(pan.GetTextAt(0.65 - 5e-13)), u"30% right");
    EXPECT_EQ(U16(YFormatPan(0.3 - 1e-12)), u"29% right");
    YValueVolume volume(Own(1), 0, 1);
    EXPECT_EQ(U16(volume.GetTextAt(0.5)), u"-6.02 dB");
    YValueTimeMS time(Own(0), 0, 1);
    EXPECT_EQ(U16(time.GetTextAt(0.005)), u"5.0 ms");
    YValueSignalGeneratorShape shape(Own(0), 0, 100);
    EXPECT_EQ(U16(shape.GetTextAt(1)), u"Mess") << "15 x position, whatever the range";
    YValuePercents percents(Own(0), 0, 1);
    EXPECT_EQ(U16(percents.GetTextForIndex(1)), u"100.0%");
    EXPECT_EQ(U16(YValuePitch(Own(0.5), 0.25, 4).GetDisplayText()), u"+0.50");
}

TEST(YValueUnits, ShapeMixHandlerShowsTheBlendAndIgnoresTyping)
{
    YWriteShapeNames();
    // 2.25 lies a quarter of the way from shape 2 to shape 3, so shape 2 gets 75% and shape 3 gets
    // 25%.
    YValueStepDouble value(Own(2.25), 0.01, 0, 15);
    value.textHandler = &YFormatShapeMixCallback;
    EXPECT_EQ(U16(value.GetDisplayText()), u"75% Sine power 8, 25% Sine power 4");
    // True is returned although the number stays, so here the result is no proof of a changed
    // value.
    EXPECT_TRUE(value.SetDisplayText("Saw"));
    EXPECT_DOUBLE_EQ(value.GetValue(), 2.25) << "only clamped";

    YValueInt32 notReal(YValueBinding<int>::Own(1), 0, 10);
    EXPECT_EQ(U16(YFormatShapeMixCallback(notReal, "")), u"");
}
