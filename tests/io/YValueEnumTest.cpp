/*
 * Checks a value that holds an index into an enum's table of names, from construction through
 * steps, positions and typed text to XML. The index is either owned by the value or lives in an
 * outside variable. Names are the outward form: display, saving and loading use them, and a text
 * that names nothing selects the first one. Stepping and positions stay within the table, while
 * SetIndex stores what it is given until Clamp is called.
 */
#include "io/values/YValueEnum.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestText.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The binding holds the number itself, so a test needs no variable that outlives the value.
template <class E> YValueEnum<E> Own(int32_t start)
{
    return YValueEnum<E>(YValueBinding<int32_t>::Own(start));
}

} // namespace

TEST(YValueEnum, ConstructionLimitsToTheNamesAndIsAlwaysChanged)
{
    YValueEnum<YStdIcon> value = Own<YStdIcon>(60);
    // The last icon is 52, so a start of 60 is pulled back to it, and the default takes the
    // limited number too.
    EXPECT_EQ(value.GetValue(), 52);
    EXPECT_EQ(U16(value.GetDisplayText()), u"phone");
    EXPECT_TRUE(value.changed);
    EXPECT_EQ(value.defaultValue, 52);

    int32_t variable = -4;
    YValueEnum<YStdFont> bound(YValueBinding<int32_t>::To(variable));
    // The limited start is written through to the bound variable, not just kept inside the value.
    EXPECT_EQ(variable, 0);
    EXPECT_TRUE(bound.changed);
    EXPECT_EQ(bound.GetCount(), 8);
    EXPECT_EQ(Own<YLocale::Country>(0).GetCount(), 241);
}

TEST(YValueEnum, StepsMoveOneNameAtATime)
{
    YValueEnum<YStdIcon> value = Own<YStdIcon>(0);
    EXPECT_FALSE(value.Step(-1));
    EXPECT_EQ(value.GetValue(), 0);
    value.SetIndex(51);
    EXPECT_TRUE(value.Step(5));
    EXPECT_EQ(value.GetValue(), 52);
    // Unlike in the tests of plain numbers, the level adds no factor here: 52 - 3 is 49.
    EXPECT_TRUE(value.StepAccelerated(-3, 10)) << "the level does not matter";
    EXPECT_EQ(value.GetValue(), 49);
    EXPECT_TRUE(value.StepAccelerated(INT_MIN, 0)) << "no overflow on the way to the first name";
    EXPECT_EQ(value.GetValue(), 0);
}

TEST(YValueEnum, PositionsSpreadOverTheNames)
{
    YValueEnum<YStdIcon> icon = Own<YStdIcon>(26);
    // The position is the index over the last index: 26 / 52.
    EXPECT_DOUBLE_EQ(icon.GetNormalized(), 0.5);

    YValueEnum<YStdFont> font = Own<YStdFont>(0);
    EXPECT_TRUE(font.SetNormalized(0.5));
    EXPECT_EQ(font.GetValue(), 4) << "3.5 + 0.5 truncated";
    // Position 7 asks for 7 x 7 = 49, which is then limited to the last font, 7.
    EXPECT_TRUE(font.SetNormalized(7)) << "set form: 49 differed from 4";
    EXPECT_EQ(font.GetValue(), 7);
    EXPECT_FALSE(font.SetNormalized(std::nan("")));
    EXPECT_EQ(font.GetValue(), 7);

    EXPECT_EQ(U16(font.GetTextAt(1.0 / 3)), u"italic") << "2.83 truncated";
    EXPECT_EQ(U16(font.GetTextForIndex(3)), u"small");
    EXPECT_EQ(font.GetColumnCount(), 0);
}

TEST(YValueEnum, TypedNamesInAnyCase)
{
    YValueEnum<YStdIcon> value = Own<YStdIcon>(5);
    value.changed = false;
    EXPECT_TRUE(value.SetDisplayText("ClipboardCopy"));
    EXPECT_EQ(value.GetValue(), 36);
    EXPECT_TRUE(value.changed);
    // False means that the index did not move, not that the name was unknown: 36 is already
    // selected.
    EXPECT_FALSE(value.ParseText("CLIPBOARDCOPY"));
    EXPECT_TRUE(value.ParseText("no such icon"));
    EXPECT_EQ(value.GetValue(), 0) << "a text naming nothing gives the first name";
}

TEST(YValueEnum, SetIndexIsNotClampedButNeverReadsBeyondTheNames)
{
    YValueEnum<YHorizontalObjectLayout> value = Own<YHorizontalObjectLayout>(0);
    EXPECT_TRUE(value.SetIndex(7));
    // Index 7 lies beyond the three layouts, yet it is held as given until Clamp brings it to 2.
    EXPECT_EQ(value.GetValue(), 7);
    EXPECT_EQ(U16(value.GetDisplayText()), u"") << "no name beyond the table";
    EXPECT_EQ(U16(value.GetTextForIndex(-1)), u"");
    value.Clamp();
    EXPECT_EQ(value.GetValue(), 2);
}

TEST(YValueEnum, SaveAndLoadTheName)
{
    YXMLItem item;
    YValueEnum<YStdFont> font = Own<YStdFont>(7);
    font.name = "font";
    EXPECT_TRUE(font.Save(item));
    EXPECT_EQ(U16(item.GetAttribute("font", "")), u"large4");

    // Save goes through the display text, so a handler's text replaces the name in the attribute.
    font.textHandler = [](YValue&, const YString&) -> YString { return "custom"; };
    font.Save(item);
    EXPECT_EQ(U16(item.GetAttribute("font", "")), u"custom");

    struct Case { const char* attribute; int32_t loaded; };
    for (Case c : {Case{"clipboardcopy", 36}, {"nothing", 0}, {nullptr, 4}}) {
        YValueEnum<YStdIcon> value = Own<YStdIcon>(4);  // default 4
        // Index 9 differs from each expected result, so a Load that did nothing would fail. An
        // absent attribute restores the default, 4, while an unknown name gives 0.
        value.SetIndex(9);
        YXMLItem element;
        if (c.attribute)
            element.SetAttribute("value", c.attribute);
        value.Load(element);
        EXPECT_EQ(value.GetValue(), c.loaded) << (c.attribute ? c.attribute : "(absent)");
    }
}

TEST(YValueEnum, ConfigureReadsNames)
{
    YValueEnum<YStdFont> font = Own<YStdFont>(0);
    YXMLItem item;
    item.SetAttribute("id", "Font");
    item.SetAttribute("value", "bold");
    item.SetAttribute("min", "5");
    font.Configure(item);
    // The min of 5 does not push the value off 1, the index of "bold".
    EXPECT_EQ(font.GetValue(), 1);
    EXPECT_EQ(font.defaultValue, 1);
    EXPECT_EQ(U16(font.GetName()), u"Font");

    YValueEnum<YLocale::Language> language = Own<YLocale::Language>(0);
    YXMLItem both;
    both.SetAttribute("default", "German");
    both.SetAttribute("value", "English");
    language.Configure(both);
    // With both attributes present the default and the current value are set apart, so SetDefault
    // has a change to report.
    EXPECT_EQ(language.defaultValue, 42);
    EXPECT_EQ(language.GetValue(), 31);
    EXPECT_TRUE(language.SetDefault());
    EXPECT_EQ(U16(language.GetText()), u"German");
}
