#include "editors/YEditorEnumNames.h"
#include "io/values/YValueEnum.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

TEST(YEditorEnumNames, NamesParseInAnyCaseAndUnknownTextsGiveTheFirst)
{
    EXPECT_EQ(YParseIdentifier<YEnvelopePointType>("smooth 2"), YEnvelopePointType::Smooth2);
    EXPECT_EQ(YParseIdentifier<YEnvelopePointType>("PULSES"), YEnvelopePointType::Pulses);
    EXPECT_EQ(YParseIdentifier<YEnvelopePointType>("Smooth2"), YEnvelopePointType::Mode1);
    EXPECT_EQ(YParseIdentifier<YEnvelopeSmoothingType>("mode 2"), YEnvelopeSmoothingType::Mode2);
    EXPECT_EQ(YParseIdentifier<YSignalGeneratorMode>("harmonics"), YSignalGeneratorMode::Harmonics);
    EXPECT_EQ(YParseIdentifier<YSignalGeneratorMode>(""), YSignalGeneratorMode::Normal);
    for (int v = 0; v < YEnumNames<YEnvelopePointType>::kCount; ++v) {
        auto type = static_cast<YEnvelopePointType>(v);
        EXPECT_EQ(YParseIdentifier<YEnvelopePointType>(YIdentifierName(type)), type) << v;
    }
    EXPECT_EQ(U16(YIdentifierName(YEnvelopePointType::Double1)), u"Double 1");
}

TEST(YEditorEnumNames, ValuesStoreTheName)
{
    int32_t mode = 0;
    YValueEnum<YSignalGeneratorMode> value(YValueBinding<int32_t>::To(mode));
    EXPECT_TRUE(value.ParseText("Harmonics"));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(U16(value.FormatValue()), u"Harmonics");
    EXPECT_FALSE(value.Step(5)) << "held at the last name";
    YValueEnum<YEnvelopePointType> point(YValueBinding<int32_t>::Own(20));
    EXPECT_EQ(point.GetValue(), 8);
    EXPECT_EQ(point.GetCount(), 9);
    EXPECT_EQ(U16(point.GetTextForIndex(5)), u"Smooth 1");
}
