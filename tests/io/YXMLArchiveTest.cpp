/*
 * Checks how an array of floats is stored in and loaded from numbered entries of an XML item, and
 * how a text is split into a pair of doubles. The flag that opens a YXMLArchive sets the
 * direction, true for storing and false for loading, and the same call serves both. Entry names
 * are the given prefix followed by a number counted up from the start index.
 */
#include "core/YException.h"
#include "io/xml/YXMLArchive.h"
#include "io/xml/YXMLItem.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <vector>

TEST(YXMLArchive, StoresNumberedAttributesWithSixDecimals)
{
    YXMLItem item;
    YXMLArchive archive{true, &item};
    float values[] = {0.5f, -1, 2};
    archive.SerializeFloats(values, 3, "X", 0);
    EXPECT_EQ(U16(item.GetAttribute("X0", "")), u"0.500000");
    EXPECT_EQ(U16(item.GetAttribute("X1", "")), u"-1.000000");
    EXPECT_EQ(U16(item.GetAttribute("X2", "")), u"2.000000");

    archive.SerializeFloats(values, 2, "P", -1);
    EXPECT_EQ(U16(item.GetAttribute("P-1", "")), u"0.500000");
    EXPECT_EQ(U16(item.GetAttribute("P0", "")), u"-1.000000");
}

TEST(YXMLArchive, LoadsChildElementsBeforeAttributes)
{
    YXMLItem item;
    item.SetAttribute("Item7", "0.75");
    item.AddSubItem("Item7")->SetAttribute("value", "0.25");
    item.SetAttribute("Item8", "3.5");
    item.SetAttribute("Item9", "1e39");  // beyond a float: the old value stays
    // The 9s mark untouched slots: a missing entry overwrites its slot with 0, while one too large
    // for a float leaves the 9.
    std::vector<float> values(32, 9.0f);
    YXMLArchive archive{false, &item};
    archive.SerializeFloats32(values.data(), "Item", 0);
    EXPECT_EQ(values[7], 0.25f);
    EXPECT_EQ(values[8], 3.5f);
    EXPECT_EQ(values[9], 9.0f);
    EXPECT_EQ(values[0], 0.0f) << "a missing entry loads as 0";
    EXPECT_EQ(values[31], 0.0f);
}

TEST(YXMLArchive, RoundTrip)
{
    YXMLItem item;
    float stored[32];
    // Multiples of 0.125 need three decimals at most, so the six written lose nothing and exact
    // comparison holds.
    for (int i = 0; i < 32; ++i)
        stored[i] = float(i) * 0.125f - 2;
    YXMLArchive{true, &item}.SerializeFloats32(stored, "Item", 0);
    float loaded[32] = {};
    YXMLArchive{false, &item}.SerializeFloats32(loaded, "Item", 0);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(loaded[i], stored[i]) << i;
}

TEST(YXMLArchive, ChildWithoutValueThrowsAfterTheEntriesBefore)
{
    YXMLItem item;
    item.SetAttribute("Y0", "1");
    item.AddSubItem("Y1");
    item.SetAttribute("Y2", "3");
    float values[3] = {7, 7, 7};
    YXMLArchive archive{false, &item};
    EXPECT_YEXCEPTION(archive.SerializeFloats(values, 3, "Y", 0),
                      u"Could not find required attribute (value).", 0);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 7.0f);
    EXPECT_EQ(values[2], 7.0f);
}

TEST(YXMLArchive, CachedAttributeOfTheItem)
{
    YXMLItem item;
    item.SetAttribute("tension", "0.3");
    YXMLArchive archive{false, &item};
    // This lookup has to come first: it leaves the attribute it found for GetCachedAttribute to
    // return.
    ASSERT_TRUE(item.HasAttribute("tension"));
    EXPECT_EQ(U16(archive.GetCachedAttribute()), u"0.3");
}

TEST(YParseDoublePair, CommaOrSemicolon)
{
    struct Case { const char* text; double x, y; };
    // A part that is missing, no number or too large for a double reads as 0 without harming the
    // other part.
    for (Case c : {Case{"1.5,2", 1.5, 2}, {"1.5;2", 1.5, 2}, {"7", 7, 0}, {"", 0, 0},
                   {"-1,-2.5", -1, -2.5}, {"a,b", 0, 0}, {"1e999,4", 0, 4}, {"3;", 3, 0}}) {
        YVector2D v = YParseDoublePair(c.text);
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
    }
}
