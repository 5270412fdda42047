/*
 * Checks how a number is clamped, stepped, mapped to positions from 0 to 1, rendered as text and
 * kept in XML. The number lives in the value's own storage or in an outside variable, and the
 * tests compare the returned flag, the number held afterwards and often the changed mark.
 * Construction sets that mark for a given start, so tests that watch it in a later call clear it
 * first. Steps and positions clamp to the range, while SetText, Load and Configure store a number
 * outside it as read.
 */
#include "io/values/YValueNumber.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestText.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The value owns its number, so it can be returned without leaving a reference to the local start.
YValueDouble Real(double start, double minimum, double maximum)
{
    return YValueDouble(YValueBinding<double>::Own(start), minimum, maximum);
}

YValueInt32 Integer(int start, int minimum, int maximum)
{
    return YValueInt32(YValueBinding<int>::Own(start), minimum, maximum);
}

// An element with the given attributes (name, value pairs).
struct Element {
    // Takes pairs so that a test can write an element in one line. Empty braces give an element
    // without attributes.
    Element(std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        for (const auto& [name, value] : attributes)
            item.SetAttribute(name, value);
    }
    YXMLItem item;
};

} // namespace

// ---------------------------------------------------------------- construction

TEST(YValueNumber, ConstructionDerivesStepsFromTheRange)
{
    YValueDouble real = Real(0, 0, 100);
    // The small step is a thousandth of the range and the big step ten times that: 0.1 and 1 for 0
    // to 100.
    EXPECT_DOUBLE_EQ(real.smallStep, 0.1);
    EXPECT_DOUBLE_EQ(real.bigStep, 1);
    EXPECT_EQ(real.defaultValue, 0);
    EXPECT_EQ(U16(real.GetDisplayText()), u"0.0000");
    EXPECT_EQ(U16(real.GetName()), u"value");
    EXPECT_EQ(real.textHandler, nullptr);

    YValueInt32 integer = Integer(0, 0, 100);
    EXPECT_EQ(integer.smallStep, 1) << "0.1 truncated, raised to 1";
    EXPECT_EQ(integer.bigStep, 10);
    YValueInt32 wide = Integer(0, 0, 100000);
    EXPECT_EQ(wide.smallStep, 100);
    EXPECT_EQ(wide.bigStep, 1000);

    // With minimum equal to maximum a thousandth of the range would be 0, so the step is 1, and
    // the position must not come from a division by the empty range.
    YValueDouble flat = Real(5, 5, 5);
    EXPECT_DOUBLE_EQ(flat.smallStep, 1);
    EXPECT_EQ(flat.GetNormalized(), 0);
    EXPECT_EQ(flat.GetCount(), 1);
    EXPECT_FALSE(flat.SetIndex(3));
    EXPECT_EQ(flat.GetValue(), 5) << "a single choice is position 0";

    YValueInt32 byDefault;
    EXPECT_EQ(byDefault.minimum, 0);
    EXPECT_EQ(byDefault.maximum, 100);
    EXPECT_EQ(byDefault.GetValue(), 0);
}

TEST(YValueNumber, StartValuesAreClampedAndMarkedChanged)
{
    struct Case { double start; bool given; double held; bool changed; };
    // A given start is marked changed even when it fits. One that is not given is marked only if
    // clamping had to move it, as with 150.
    for (Case c : {Case{150, true, 100, true}, {-5, true, 0, true}, {50, true, 50, true},
                   {50, false, 50, false}, {150, false, 100, true}}) {
        // Binding to a local variable shows that the clamped start is written back to it.
        double variable = c.start;
        YValueBinding<double> binding = YValueBinding<double>::To(variable);
        binding.given = c.given;
        YValueDouble value(binding, 0, 100);
        EXPECT_EQ(variable, c.held) << c.start;
        EXPECT_EQ(value.changed, c.changed) << c.start << (c.given ? " given" : "");
        EXPECT_EQ(value.defaultValue, c.held) << "the clamped start is the default";
    }
    // With the limits swapped no number satisfies both, so 5 ends at the minimum, 10.
    YValueDouble inverted = Real(5, 10, 0);  // the minimum wins
    EXPECT_EQ(inverted.GetValue(), 10);
}

TEST(YValueNumber, OutsideVariablesAreEditedInPlace)
{
    int variable = 40;
    YValueInt32 value(YValueBinding<int>::To(variable), 0, 100);
    value.Step(1);
    EXPECT_EQ(variable, 41);
    // The value keeps no copy: a number written straight to the variable shows in the next text.
    variable = 7;
    EXPECT_EQ(U16(value.GetText()), u"7");
}

// ---------------------------------------------------------------- steps

TEST(YValueNumber, StepsOfRealsAndIntegers)
{
    struct Case {
        bool integer;
        double start;
        int count;
        int level;  // -1: Step(count)
        double expected;
    };
    // An accelerated step is the small step x 2^level, capped at the big step, then taken count
    // times. The integer case with count -2 and level 1 moves by 2 x 2, from 50 to 46. Without a
    // level, an integer uses only the sign of the count, while a real multiplies by it.
    const Case cases[] = {
        {false, 50, 3, -1, 50.3},   // real: count x small step
        {false, 50, -1, 4, 49},     // 16 x 0.1 capped at the big step 1
        {false, 50, 1, 2, 50.4},
        {true, 50, 3, -1, 51},      // integer: one step whatever the count
        {true, 50, -7, -1, 49},
        {true, 50, 0, -1, 50},
        {true, 50, 1, 3, 58},       // 2^3 steps
        {true, 50, 1, 5, 60},       // 32 capped at 10
        {true, 50, -2, 1, 46},
    };
    for (const Case& c : cases) {
        double after;
        if (c.integer) {
            YValueInt32 value = Integer(int(c.start), 0, 100);
            c.level < 0 ? value.Step(c.count) : value.StepAccelerated(c.count, c.level);
            after = value.GetValue();
        } else {
            YValueDouble value = Real(c.start, 0, 100);
            c.level < 0 ? value.Step(c.count) : value.StepAccelerated(c.count, c.level);
            after = value.GetValue();
        }
        // A step of 0.1 has no exact binary form, so the results are compared with a tolerance.
        EXPECT_NEAR(after, c.expected, 1e-9)
            << (c.integer ? "integer" : "real") << " count " << c.count << " level " << c.level;
    }
}

TEST(YValueNumber, StepFormReportsTheEndStateSetFormTheRequest)
{
    YValueDouble value = Real(100, 0, 100);
    value.changed = false;
    EXPECT_FALSE(value.Step(1)) << "step form: the variable ended unchanged";
    // The mark is set although the number stayed at 100, so it does not tell whether the number
    // differs.
    EXPECT_TRUE(value.changed);
    EXPECT_TRUE(value.SetNormalized(1.5)) << "set form: 150 differed before clamping";
    EXPECT_EQ(value.GetValue(), 100);
    // Position 1.0 asks for exactly the 100 already held, so the set form has no difference to
    // report.
    EXPECT_FALSE(value.SetNormalized(1.0));
    EXPECT_TRUE(value.Step(-1));
}

TEST(YValueNumber, IntegerStepsDoNotOverflowPastTheRange)
{
    // Adding 1 to INT_MAX in 32 bits would overflow, so the limit has to apply before the sum is
    // narrowed.
    YValueInt32 top = Integer(INT_MAX, INT_MIN, INT_MAX);
    EXPECT_FALSE(top.Step(1));
    EXPECT_EQ(top.GetValue(), INT_MAX);
    // Both the count and 2^30 are large here, so their product does not fit in 32 bits either.
    EXPECT_FALSE(top.StepAccelerated(INT_MAX, 30));
    EXPECT_EQ(top.GetValue(), INT_MAX);

    // No wider standard integer type is there to take the sum, so 64-bit values need their own
    // check at the lower end.
    YValueInt64 low(YValueBinding<long long>::Own(LLONG_MIN), LLONG_MIN, LLONG_MAX);
    EXPECT_FALSE(low.StepAccelerated(-5, 62));
    EXPECT_EQ(low.GetValue(), LLONG_MIN);
    EXPECT_TRUE(low.SetNormalized(1));
    EXPECT_EQ(low.GetValue(), LLONG_MAX);
}

TEST(YValueNumber, LogInstanceStepsByPosition)
{
    // A step moves by a thousandth of the positions, which on this range is 1: 500 becomes 501.
    // The count is honoured, so -10 takes 1000 down to 990.
    YValueLogDouble value(YValueBinding<double>::Own(500), 0, 1000);
    EXPECT_TRUE(value.Step(1));
    EXPECT_NEAR(value.GetValue(), 501, 1e-9);
    YValueLogDouble top(YValueBinding<double>::Own(1000), 0, 1000);
    EXPECT_FALSE(top.Step(1));
    EXPECT_EQ(top.GetValue(), 1000);
    EXPECT_TRUE(top.Step(-10));
    EXPECT_NEAR(top.GetValue(), 990, 1e-9);
}

// ---------------------------------------------------------------- positions and menus

TEST(YValueNumber, PositionsMapToTheRange)
{
    YValueInt32 integer = Integer(0, 0, 3);
    integer.SetNormalized(0.5);
    EXPECT_EQ(integer.GetValue(), 2) << "1.5 + 0.5 truncated";
    // Rounding to a whole number loses the position asked for: 0.5 stored 2, which reads back as
    // 2/3. The real below returns 0.5 unchanged.
    EXPECT_DOUBLE_EQ(integer.GetNormalized(), 2.0 / 3);

    YValueDouble real = Real(0, 0, 3);
    real.SetNormalized(0.5);
    EXPECT_DOUBLE_EQ(real.GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(real.GetNormalized(), 0.5);

    // A position below 0 ends at the minimum.
    real.SetNormalized(-2);
    EXPECT_EQ(real.GetValue(), 0);
    EXPECT_FALSE(real.SetNormalized(std::nan(""))) << "nan never reaches the variable";
    EXPECT_EQ(real.GetValue(), 0);

    // An integer's position that is not a number is never cast as it stands.
    integer.SetNormalized(std::nan(""));
    // The 2 set above stays. Asking for the text of such a position must also give a plain number.
    EXPECT_EQ(integer.GetValue(), 2);
    EXPECT_EQ(U16(integer.GetTextAt(std::nan(""))), u"0");

    YValueFloat single(YValueBinding<float>::Own(0), 0, 1);
    single.SetNormalized(0.1);
    EXPECT_EQ(single.GetValue(), 0.1f) << "computed in 64 bits, rounded to 32";
}

TEST(YValueNumber, MenusOfferTheWholeNumbers)
{
    YValueDouble real = Real(0, 0.5, 3.5);
    EXPECT_EQ(real.GetCount(), 3) << "1, 2 and 3";
    // Entries start at the minimum, so index 1 is -2 + 1 and index 4 is the maximum.
    YValueInt32 integer = Integer(0, -2, 2);
    EXPECT_EQ(integer.GetCount(), 5);
    EXPECT_EQ(U16(integer.GetTextForIndex(1)), u"-1");
    EXPECT_TRUE(integer.SetIndex(4));
    EXPECT_EQ(integer.GetValue(), 2);

    // The range holds 0x100000002 whole numbers, and the count keeps only the lower half, 2.
    YValueInt64 huge(YValueBinding<long long>::Own(0), 0, 0x100000001LL);
    EXPECT_EQ(huge.GetCount(), 2) << "the low 32 bits";
    // Ranges wider than 63 bits wrap in unsigned arithmetic (signed, they overflowed).
    const std::pair<long long, long long> wide[] = {
        {-1, INT64_MAX}, {INT64_MIN, INT64_MAX}, {INT64_MIN, 0}, {-2, INT64_MAX}};
    // The count is maximum - minimum + 1, cut to 32 bits. From -1 to INT64_MAX that is 2^63 + 1,
    // which leaves 1, and the full range gives 2^64, which leaves 0.
    const int wideCounts[] = {1, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        YValueInt64 range(YValueBinding<long long>::Own(0), wide[i].first, wide[i].second);
        EXPECT_EQ(range.GetCount(), wideCounts[i]) << wide[i].first << ".." << wide[i].second;
    }

    // Menu entries are whole numbers even for a real, while a position can fall between them: 0.25
    // of 0 to 2 is 0.5.
    YValueDouble tenths = Real(0, 0, 2);
    EXPECT_EQ(U16(tenths.GetTextForIndex(1)), u"1.0000");
    EXPECT_EQ(U16(tenths.GetTextAt(0.25)), u"0.5000");
    EXPECT_EQ(tenths.GetColumnCount(), 0);
}

// ---------------------------------------------------------------- texts

TEST(YValueNumber, TextsOfEachType)
{
    YValueDouble real = Real(0.1, 0, 1);
    // GetText has six decimals whatever the format, while the display text of a real has four by
    // default.
    EXPECT_EQ(U16(real.GetText()), u"0.100000");
    YValueFloat single(YValueBinding<float>::Own(0.25f), 0, 1);
    EXPECT_EQ(U16(single.GetText()), u"0.250000");
    YValueInt16 shortValue(YValueBinding<short>::Own(-3), -10, 10);
    EXPECT_EQ(U16(shortValue.GetText()), u"-3");

    shortValue.changed = false;
    // 65537 is 65536 + 1, so 1 remains in a short. The changed mark stays clear, so a caller of
    // SetText cannot rely on it.
    shortValue.SetText("65537");
    EXPECT_EQ(shortValue.GetValue(), 1) << "the low 16 bits, not clamped";
    EXPECT_FALSE(shortValue.changed);
    real.SetText("7.5");
    EXPECT_EQ(real.GetValue(), 7.5) << "SetText does not clamp";
    // Text without a number counts as 0, whereas a number too large for the type is refused and
    // leaves the old one.
    real.SetText("none");
    EXPECT_EQ(real.GetValue(), 0);
    real.SetText("1e999");
    EXPECT_EQ(real.GetValue(), 0) << "an infinite number keeps the current value";
    // 1e39 fits a double but not a float, whose largest number is about 3.4e38, so the check must
    // use the narrower type.
    single.SetText("1e39");
    EXPECT_EQ(single.GetValue(), 0.25f) << "beyond a float: kept";
}

TEST(YValueNumber, ParseTextReadsThroughTheFormat)
{
    struct Case {
        const char* format;
        const char* text;
        bool result;
        double value;  // the value afterwards (start 50, range 0 to 100)
    };
    // The format says where the number sits in the typed text, and it must have exactly one field.
    // The result tells whether the number ended different from 50, so both an empty text and a
    // refused one give false.
    const Case cases[] = {
        {"{0}", "", false, 50},
        {"{0}", "abc", true, 0},         // one field that reads as 0
        {"{0}", "75.5", true, 75.5},
        {"{0}", "150", true, 100},       // clamped; it still ended different from 50
        {"{0} dB", "20 dB", true, 20},
        {"{0},{1}", "1,2", false, 50},   // two fields
        {"{0}", "1e999", false, 50},
    };
    for (const Case& c : cases) {
        // A new value for each case keeps the start at 50, on which the expected result depends.
        YValueDouble value = Real(50, 0, 100);
        value.format = c.format;
        EXPECT_EQ(value.ParseText(c.text), c.result) << c.format << " / " << c.text;
        EXPECT_DOUBLE_EQ(value.GetValue(), c.value) << c.format << " / " << c.text;
    }

    YValueInt32 hex = Integer(0, 0, 1000);
    // The field reads and writes hexadecimal: "ff" is 15 x 16 + 15 = 255, and it is written back
    // in capitals.
    hex.format = "{0x}";
    EXPECT_TRUE(hex.ParseText("ff"));
    EXPECT_EQ(hex.GetValue(), 255);
    EXPECT_EQ(U16(hex.FormatValue()), u"FF");
}

TEST(YValueNumber, TextHandlerReplacesDisplayAndEntry)
{
    // Static, so that the handler can reach it without a capture.
    static YString typed;
    YValueDouble value = Real(150, 0, 200);
    value.textHandler = [](YValue&, const YString& text) -> YString {
        // The same handler serves display and entry. Keeping only a text that is not empty ensures
        // that a display call cannot overwrite what was typed.
        if (!text.IsEmpty())
            typed = text;
        return "shown";
    };
    EXPECT_EQ(U16(value.GetDisplayText()), u"shown");
    // FormatValue bypasses the handler and still shows the number.
    EXPECT_EQ(U16(value.FormatValue()), u"150.0000");
    // Lowering the maximum does not move the held 150. The entry below does, and returns true
    // because 150 became 100.
    value.maximum = 100;
    EXPECT_TRUE(value.SetDisplayText("42"));
    EXPECT_EQ(U16(typed), u"42");
    EXPECT_EQ(value.GetValue(), 100) << "not parsed, but clamped";

    // Without the handler the same entry is parsed as a number again.
    value.textHandler = nullptr;
    EXPECT_TRUE(value.SetDisplayText("42"));
    EXPECT_EQ(value.GetValue(), 42);
}

// ---------------------------------------------------------------- XML

TEST(YValueNumber, SaveWritesOneAttribute)
{
    YXMLItem item;
    YValueDouble real = Real(0.1, 0, 1);
    real.name = "gain";
    EXPECT_TRUE(real.Save(item));
    // A double is written without padding zeros, but the float below gets six decimals.
    EXPECT_EQ(U16(item.GetAttribute("gain", "")), u"0.1");

    YValueFloat single(YValueBinding<float>::Own(0.1f), 0, 1);
    // No name was set, so the attribute is called "value". The different names let all four values
    // share one element.
    single.Save(item);
    EXPECT_EQ(U16(item.GetAttribute("value", "")), u"0.100000");
    YValueInt16 shortValue(YValueBinding<short>::Own(-300), -1000, 0);
    shortValue.name = "s";
    shortValue.Save(item);
    EXPECT_EQ(U16(item.GetAttribute("s", "")), u"-300");
    // 2^40 does not fit in 32 bits, so this fails if the number is narrowed on its way to text.
    YValueInt64 big(YValueBinding<long long>::Own(1LL << 40), 0, 1LL << 41);
    big.name = "b";
    big.Save(item);
    EXPECT_EQ(U16(item.GetAttribute("b", "")), u"1099511627776");
}

TEST(YValueNumber, LoadReadsOneNumberWithoutClamping)
{
    struct Case {
        const char* attribute;  // null: absent
        double value;
        bool changed;
    };
    // An absent attribute restores the default, while an empty or infinite one keeps the current
    // 60. Of "12 34" the first number counts, and "x" reads as 0.
    for (Case c : {Case{nullptr, 20, true}, {"", 60, false}, {"150", 150, true},
                   {"12 34", 12, true}, {"1e999", 60, false}, {"x", 0, true}}) {
        YValueDouble value = Real(20, 0, 100);  // default 20
        // Moves the value to 60, so that a restored default of 20 can be told from a value left
        // alone.
        value.SetNormalized(0.6);
        value.changed = false;
        Element element{};
        if (c.attribute)
            element.item.SetAttribute("value", c.attribute);
        value.Load(element.item);
        EXPECT_EQ(value.GetValue(), c.value) << (c.attribute ? c.attribute : "(absent)");
        EXPECT_EQ(value.changed, c.changed) << (c.attribute ? c.attribute : "(absent)");
    }

    YValueInt32 integer = Integer(0, 0, 100);
    Element element{{"value", "77"}};
    integer.Load(element.item);
    EXPECT_EQ(integer.GetValue(), 77);
}

TEST(YValueNumber, SaveAndLoadRoundTrip)
{
    YXMLItem item;
    // A third has no finite decimal form, and the tolerance of 1e-12 is far tighter than six saved
    // decimals could meet.
    YValueDouble saved = Real(1.0 / 3, 0, 1);
    saved.Save(item);
    YValueDouble loaded = Real(0, 0, 1);
    loaded.Load(item);
    EXPECT_NEAR(loaded.GetValue(), 1.0 / 3, 1e-12);
}

TEST(YValueNumber, ConfigureReadsTheDescription)
{
    YValueDouble value = Real(0, 0, 100);
    // There is no "value" here, so the default, 2, also becomes the current number. The unknown
    // attribute "other" has no effect.
    Element element{{"id", "Cutoff"}, {"min", "-10"}, {"max", "10"}, {"default", "2"},
                    {"inc", "0.5"}, {"maxinc", "3"}, {"format", "{0.1} Hz"}, {"other", "x"}};
    value.changed = false;
    value.Configure(element.item);
    EXPECT_EQ(U16(value.GetName()), u"Cutoff");
    EXPECT_EQ(value.minimum, -10);
    EXPECT_EQ(value.maximum, 10);
    EXPECT_EQ(value.defaultValue, 2);
    EXPECT_EQ(value.GetValue(), 2);
    EXPECT_TRUE(value.changed);
    EXPECT_EQ(value.smallStep, 0.5);
    EXPECT_EQ(value.bigStep, 3);
    // The format read from the element is in use at once: one decimal, then the unit.
    EXPECT_EQ(U16(value.GetDisplayText()), u"2.0 Hz");
}

TEST(YValueNumber, ConfigureValueWithoutDefaultBecomesTheDefaultUnclamped)
{
    YValueDouble value = Real(0, 0, 100);
    value.changed = false;
    // The given number replaces the default as well, and both may lie outside the range.
    Element element{{"value", "150"}};
    value.Configure(element.item);
    EXPECT_EQ(value.GetValue(), 150) << "not clamped until the next write";
    EXPECT_FALSE(value.changed);
    EXPECT_EQ(value.defaultValue, 150);
    // SetDefault writes through the clamp, so the default of 150 arrives as 100.
    value.SetDefault();
    EXPECT_EQ(value.GetValue(), 100);

    YValueDouble both = Real(0, 0, 100);
    // When both are given, "value" sets only the current number and leaves the default at 10.
    Element element2{{"default", "10"}, {"value", "20"}};
    both.Configure(element2.item);
    EXPECT_EQ(both.defaultValue, 10);
    EXPECT_EQ(both.GetValue(), 20);
}

TEST(YValueNumber, ConfigureStepsAndRejectedNumbers)
{
    YValueDouble value = Real(0, 0, 100);  // big step 1
    // The big step was 1. Left there, it would be smaller than the new small step of 5 and would
    // cap accelerated steps below a single one.
    Element inc{{"inc", "5"}};
    value.Configure(inc.item);
    EXPECT_EQ(value.bigStep, 5) << "without maxinc the big step is at least the small one";
    EXPECT_EQ(value.minimum, 0) << "the range is not touched";

    YValueDouble guarded = Real(50, 0, 100);
    // These numbers exceed a double and read as infinite. Each is refused on its own, so the
    // maximum, the value and the step derived at construction all stay.
    Element infinite{{"max", "1e999"}, {"value", "-1e999"}, {"inc", "1e400"}};
    guarded.Configure(infinite.item);
    EXPECT_EQ(guarded.maximum, 100);
    EXPECT_EQ(guarded.GetValue(), 50);
    EXPECT_DOUBLE_EQ(guarded.smallStep, 0.1);
}
