/*
 * Checks the enum name tables in both directions and the YValueEnum values that sit on top of
 * them. Parsing ignores case and answers 0 for a text it doesn't know, and the value tests build
 * on that when they read typed or stored names. Own makes the values for those tests, while
 * ExpectEveryNameParses walks a whole table for any enum that has YEnumNames.
 */
#include "core/YEnumNameTable.h"
#include "tests/support/YTestText.h"
#include "ui/YControlEnumValues.h"
#include "ui/YControlEnums.h"
#include "io/xml/YXMLItem.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// The start value also becomes the default, after being limited to the last name: a start of 30
// with 22 names gives 21 for both.
template <class E> YValueEnum<E> Own(int32_t start)
{
    return YValueEnum<E>(YValueBinding<int32_t>::Own(start));
}

// The position in the table must equal the enumerator's number, so a name inserted in one place
// but not the other fails here for each entry after it.
template <class E> void ExpectEveryNameParses(const char* enumeration)
{
    for (int v = 0; v < YEnumNames<E>::kCount; ++v) {
        std::string name = YEnumNames<E>::kNames[v];
        std::string upper = name;
        // Raises ASCII letters alone, 'a' (97) to 'A' (65); other characters stay as they are.
        for (char& c : upper)
            c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        for (const std::string& written : {name, upper})
            EXPECT_EQ(int(YParseIdentifier<E>(YString::FromBytes(written.c_str()))), v)
                << enumeration << ": " << written;
        EXPECT_EQ(U16(YIdentifierName(E(v))), U16(YString::FromBytes(name.c_str())));
    }
    // Zero is also the first name's value, so a caller can't tell a failed parse from that name.
    EXPECT_EQ(int(YParseIdentifier<E>("")), 0) << enumeration;
    EXPECT_EQ(int(YParseIdentifier<E>("no such name")), 0) << enumeration;
}

} // namespace

TEST(YControlEnums, NamesInValueOrder)
{
    EXPECT_EQ(YEnumNames<YControlType>::kCount, 22);
    EXPECT_EQ(U16(YIdentifierName(YControlType::ListBox)), u"listbox");
    EXPECT_EQ(int(YControlType::ListBox), 17);
    EXPECT_EQ(U16(YIdentifierName(YControlType::MenuBar)), u"menubar");
    EXPECT_EQ(U16(YIdentifierName(YCaptionType::Large)), u"large");
    EXPECT_EQ(U16(YIdentifierName(YCheckBoxState::Grayed)), u"grayed");
    EXPECT_EQ(U16(YIdentifierName(YStdCursor::Hollow)), u"hollow");
    EXPECT_EQ(int(YStdCursor::Hollow), 13);
    EXPECT_EQ(U16(YIdentifierName(YModalValue::Cancel)), u"cancel");

    ExpectEveryNameParses<YControlType>("YControlType");
    ExpectEveryNameParses<YCaptionType>("YCaptionType");
    ExpectEveryNameParses<YCheckBoxState>("YCheckBoxState");
    ExpectEveryNameParses<YStdCursor>("YStdCursor");
    ExpectEveryNameParses<YModalValue>("YModalValue");
    // Spaces are not skipped, so this is an unknown name and falls back to value 0.
    EXPECT_EQ(YParseIdentifier<YControlType>("list box"), YControlType::Empty);

    // How many leading characters the lookup hashes to spread the names.
    EXPECT_EQ(YEnumNameTable<22>(YEnumNames<YControlType>::kNames).GetPrefixLength(), 1);
    EXPECT_EQ(YEnumNameTable<5>(YEnumNames<YModalValue>::kNames).GetPrefixLength(), 2);
    EXPECT_EQ(YEnumNameTable<3>(YEnumNames<YCheckBoxState>::kNames).GetPrefixLength(), 1);
}

TEST(YControlEnums, ValuesLimitStepAndSpreadOverTheNames)
{
    YValueEnum<YControlType> value = Own<YControlType>(30);
    EXPECT_EQ(value.GetValue(), 21);
    EXPECT_EQ(U16(value.GetDisplayText()), u"menubar");
    EXPECT_TRUE(value.changed);
    EXPECT_EQ(value.defaultValue, 21);

    // The result tells whether the value moved. At 0 a step of -1 has nowhere to go and gives
    // false; from 20 a step of 5 aims at 25, is limited to 21 and gives true.
    YValueEnum<YControlType> stepped = Own<YControlType>(0);
    EXPECT_FALSE(stepped.Step(-1));
    stepped.SetIndex(20);
    EXPECT_TRUE(stepped.Step(5));
    EXPECT_EQ(stepped.GetValue(), 21);
    EXPECT_TRUE(stepped.StepAccelerated(INT_MIN, 0)) << "no overflow on the way to the first name";
    EXPECT_EQ(stepped.GetValue(), 0);

    YValueEnum<YCaptionType> caption = Own<YCaptionType>(0);
    // The four names cover 0 to 3, so the fraction is multiplied by 3 and rounded: 0.5 gives 1.5,
    // plus 0.5 is 2. A fraction of 7 counts as 1 and gives 3; one third gives index 1, "small".
    EXPECT_TRUE(caption.SetNormalized(0.5));
    EXPECT_EQ(caption.GetValue(), 2) << "1.5 + 0.5 truncated";
    EXPECT_TRUE(caption.SetNormalized(7));
    EXPECT_EQ(caption.GetValue(), 3);
    // NaN compares false with both limits, so it needs its own refusal before the conversion to an
    // integer.
    EXPECT_FALSE(caption.SetNormalized(std::nan("")));
    EXPECT_EQ(U16(caption.GetTextAt(1.0 / 3)), u"small");
    EXPECT_EQ(U16(caption.GetTextForIndex(2)), u"normal");
}

TEST(YControlEnums, ValuesReadTypedAndStoredNames)
{
    YValueEnum<YControlType> value = Own<YControlType>(5);
    value.changed = false;
    EXPECT_TRUE(value.SetDisplayText("ListBox"));
    EXPECT_EQ(value.GetValue(), 17);
    // False because the value is already 17, not because the name failed to parse. The unknown
    // name after it gives true, since it moves the value from 17 to 0.
    EXPECT_FALSE(value.ParseText("LISTBOX"));
    EXPECT_TRUE(value.ParseText("no such control"));
    EXPECT_EQ(value.GetValue(), 0) << "a text naming nothing gives the first name";

    YValueEnum<YCheckBoxState> state = Own<YCheckBoxState>(0);
    // SetIndex stores the number without limiting it, so 7 stays in a table of three names and has
    // no text until Clamp brings it down to 2.
    EXPECT_TRUE(state.SetIndex(7));
    EXPECT_EQ(U16(state.GetDisplayText()), u"") << "no name beyond the table";
    state.Clamp();
    EXPECT_EQ(state.GetValue(), 2);

    struct Case { const char* attribute; int32_t loaded; };
    // An absent attribute loads the default, 4; a present but unknown name loads 0.
    for (Case c : {Case{"listbox", 17}, {"nothing", 0}, {nullptr, 4}}) {
        YValueEnum<YControlType> loaded = Own<YControlType>(4);
        // Moves the value off its default, so that the absent case proves the default was put back
        // and not that nothing happened.
        loaded.SetIndex(9);
        YXMLItem element;
        if (c.attribute)
            element.SetAttribute("value", c.attribute);
        loaded.Load(element);
        EXPECT_EQ(loaded.GetValue(), c.loaded) << (c.attribute ? c.attribute : "(absent)");
    }

    // Configure reads both attributes by name and keeps them apart: "cancel" (2) becomes the
    // default, "yes" (3) the current value.
    YValueEnum<YModalValue> modal = Own<YModalValue>(0);
    YXMLItem item;
    item.SetAttribute("default", "cancel");
    item.SetAttribute("value", "yes");
    modal.Configure(item);
    EXPECT_EQ(modal.defaultValue, 2);
    EXPECT_EQ(modal.GetValue(), 3);
    YValueEnum<YStdCursor> cursor = Own<YStdCursor>(0);
    EXPECT_EQ(cursor.GetCount(), 14);
}
