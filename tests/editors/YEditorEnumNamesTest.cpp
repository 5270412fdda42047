/*
 * Checks that enumeration names and numbers convert both ways. One template walks the whole name
 * table of an enumeration, parsing each name and formatting it back, while the first test adds
 * fixed names and numbers, since a table compared only with itself could not show a wrong order.
 * The second test drives a value object bound to an integer, which turns text into the number and
 * back.
 */
#include "core/YEnumNameTable.h"
#include "editors/YEditorEnumNames.h"
#include "editors/YEditorEnumValues.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

template <class E> void ExpectEveryNameParses(const char* enumeration)
{
    for (int v = 0; v < YEnumNames<E>::kCount; ++v) {
        std::string name = YEnumNames<E>::kNames[v];
        std::string upper = name;
        for (char& c : upper)
            c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        // Parsing has to ignore case, so "Mode 2" and "MODE 2" must give the same value.
        for (const std::string& written : {name, upper})
            EXPECT_EQ(int(YParseIdentifier<E>(YString::FromBytes(written.c_str()))), v)
                << enumeration << ": " << written;
        EXPECT_EQ(U16(YIdentifierName(E(v))), U16(YString::FromBytes(name.c_str())));
    }
    // Text that matches no name gives value 0 rather than an error, so a caller cannot tell it
    // from the first name.
    EXPECT_EQ(int(YParseIdentifier<E>("")), 0) << enumeration;
    EXPECT_EQ(int(YParseIdentifier<E>("no such name")), 0) << enumeration;
}

} // namespace

TEST(YEditorEnumNames, NamesInValueOrder)
{
    EXPECT_EQ(U16(YIdentifierName(YEnvelopePointType::Double1)), u"Double 1");
    EXPECT_EQ(int(YEnvelopePointType::Pulses), 8);
    EXPECT_EQ(U16(YIdentifierName(YEnvelopeSmoothingType::Mode2)), u"Mode 2");
    EXPECT_EQ(U16(YIdentifierName(YSignalGeneratorMode::Harmonics)), u"Harmonics");
    ExpectEveryNameParses<YEnvelopePointType>("YEnvelopePointType");
    ExpectEveryNameParses<YEnvelopeSmoothingType>("YEnvelopeSmoothingType");
    ExpectEveryNameParses<YSignalGeneratorMode>("YSignalGeneratorMode");
    EXPECT_EQ(YParseIdentifier<YEnvelopePointType>("smooth 2"), YEnvelopePointType::Smooth2);
    EXPECT_EQ(YParseIdentifier<YEnvelopePointType>("Smooth2"), YEnvelopePointType::Mode1)
        << "the blank belongs to the name";
    // The names share their leading characters ("Mode 1", "Mode 2", "Mode 3", "Smooth 1", ...).
    EXPECT_GT(YEnumNameTable<9>(YEnumNames<YEnvelopePointType>::kNames).GetPrefixLength(), 1);
}

TEST(YEditorEnumNames, ValuesStoreTheName)
{
    int32_t mode = 0;
    YValueEnum<YSignalGeneratorMode> value(YValueBinding<int32_t>::To(mode));
    EXPECT_TRUE(value.ParseText("Harmonics"));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(U16(value.FormatValue()), u"Harmonics");
    EXPECT_FALSE(value.Step(5)) << "held at the last name";
    // A start value beyond the names is limited to the last one: 20 becomes 8 with nine names.
    YValueEnum<YEnvelopePointType> point(YValueBinding<int32_t>::Own(20));
    EXPECT_EQ(point.GetValue(), 8);
    EXPECT_EQ(point.GetCount(), 9);
    EXPECT_EQ(U16(point.GetTextForIndex(5)), u"Smooth 1");
}
