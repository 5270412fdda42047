// Values as control content: the display text, the text at a position and the menu item of a
// choice, each a record of its own holding one line of text.
#include "io/values/YShapeNames.h"
#include "io/values/YValueEnum.h"
#include "io/values/YValueNumber.h"
#include "io/values/YValueUnits.h"
#include "tests/support/YTestText.h"
#include "tests/ui/YContentTestSupport.h"
#include "ui/YControlContent.h"
#include "ui/YControlEnumValues.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The starts for short and long long name T, since the literals 7 and 0 would otherwise be deduced
// as int; the other calls let the literal pick the type, so 0.0 binds a double and 0.0f a float.
template <class T> YValueBinding<T> Own(T start)
{
    return YValueBinding<T>::Own(start);
}

// The binding holds an int32_t whatever E is, and the result points to the base class, so
// enumerations of different types can sit in one vector with the numeric values.
template <class E> std::unique_ptr<YValue> Enum(int32_t start)
{
    return std::make_unique<YValueEnum<E>>(YValueBinding<int32_t>::Own(start));
}

// A plain one-line text record, shared with no one, that shows text.
void ExpectTextContent(const YContentDataRef& content, const std::u16string& text,
                       const std::string& what)
{
    // A failed ASSERT leaves only this helper: a null content is not dereferenced below, and the
    // calling loop still goes on with its next case.
    ASSERT_FALSE(content.IsNull()) << what;
    // The content comes in by reference, which adds no count. A count of one therefore means that
    // the caller's handle is the only one and the value kept none, so callers must not hold a
    // second handle to the same record.
    EXPECT_EQ(content.GetRefCount(), 1) << what;
    EXPECT_EQ(content->flags, YContentData::kText) << what << ": text alone, no icon or document";
    EXPECT_EQ(content->textFlags, 24) << what;
    EXPECT_FALSE(content->textCallback) << what;
    EXPECT_EQ(U16(content->text), text) << what;
    EXPECT_EQ(U16(content.GetText()), text) << what;
}

} // namespace

TEST(YValueContent, NumericUnitAndEnumeratedValuesGiveTheirTexts)
{
    YWriteShapeNames();
    YValueDouble real(Own(0.0), 0, 2);
    YValueInt32 integer(Own(0), -2, 2);
    YValueInt16 shortInt(Own<short>(7), 0, 10);
    YValueInt64 wide(Own<long long>(0), 0, 1000);
    YValueFloat single(Own(0.0f), 0, 1);
    // The three frequency values read a position differently. The first runs by ratio: 20 *
    // 1000^(1/3) = 200 Hz at 1/3. The second holds an exponent of ten: 3 shows as 1000 Hz and its
    // minimum 1 as 10.0 Hz. The third interpolates in hertz: 20 + 0.5 * 19980 = 10010.
    YValueFrequency frequency(Own(200.0), 20, 20000);
    YValueFrequencyLog frequencyLog(Own(3.0), 1, 4);
    YValueFrequencyLinear linear(Own(1000.0), 20, 20000);
    YValuePan pan(Own(0.0), -1, 1);
    YValueVolume volume(Own(1.0), 0, 1);
    YValueTimeMS time(Own(0.0), 0, 1);
    YValueSignalGeneratorShape shape(Own(0.0), 0, 100);
    YValuePercents percents(Own(0.0), 0, 1);
    YValuePitch pitch(Own(0.5), 0.25, 4);
    YValueEnum<YStdFont> font(YValueBinding<int32_t>::Own(0));
    YValueEnum<YControlType> control(YValueBinding<int32_t>::Own(30));
    YValueEnum<YCaptionType> caption(YValueBinding<int32_t>::Own(0));

    // A row makes its content only when the loop calls it, and the temporary dies after the check,
    // so no handle from another row can raise the reference count.
    struct Case {
        const char* what;
        std::function<YContentDataRef()> make;
        std::u16string text;
    };
    // On a linear range a position p stands for min + p * (max - min): int32 at 0.75 is -2 + 0.75
    // * 4 = 1, and pan just under 0.65 is -1 + 1.3 = 0.3, shown as 30% right. An index counts up
    // from the minimum, so int32 item 1 is -2 + 1 = -1. Volume is a gain: 20 * log10(0.5) = -6.02
    // dB.
    const Case cases[] = {
        {"double at 0.25", [&] { return real.GetContentAt(0.25); }, u"0.5000"},
        {"double item 1", [&] { return real.GetContentForIndex(1); }, u"1.0000"},
        {"double shown", [&] { return real.GetDisplayContent(); }, u"0.0000"},
        {"int32 item 1", [&] { return integer.GetContentForIndex(1); }, u"-1"},
        {"int32 at 0.75", [&] { return integer.GetContentAt(0.75); }, u"1"},
        {"int16 shown", [&] { return shortInt.GetDisplayContent(); }, u"7"},
        {"int64 at 0.5", [&] { return wide.GetContentAt(0.5); }, u"500"},
        {"float at 0.1", [&] { return single.GetContentAt(0.1); }, u"0.1000"},
        {"frequency at 1/3", [&] { return frequency.GetContentAt(1.0 / 3); }, u"200 Hz"},
        {"frequency shown", [&] { return frequency.GetDisplayContent(); }, u"200 Hz"},
        {"log frequency shown", [&] { return frequencyLog.GetDisplayContent(); }, u"1000 Hz"},
        {"log frequency at 0", [&] { return frequencyLog.GetContentAt(0); }, u"10.0 Hz"},
        {"linear frequency at 0.5 (base format)", [&] { return linear.GetContentAt(0.5); },
         u"10010.0000"},
        {"pan at 0.65", [&] { return pan.GetContentAt(0.65 - 5e-13); }, u"30% right"},
        {"volume at 0.5", [&] { return volume.GetContentAt(0.5); }, u"-6.02 dB"},
        {"time at 0.005", [&] { return time.GetContentAt(0.005); }, u"5.0 ms"},
        {"shape at 1, whatever the range", [&] { return shape.GetContentAt(1); }, u"Mess"},
        {"percents item 1", [&] { return percents.GetContentForIndex(1); }, u"100.0%"},
        {"pitch shown", [&] { return pitch.GetDisplayContent(); }, u"+0.50"},
        {"font at 1/3", [&] { return font.GetContentAt(1.0 / 3); }, u"italic"},
        {"font item 3", [&] { return font.GetContentForIndex(3); }, u"small"},
        {"control type shown", [&] { return control.GetDisplayContent(); }, u"menubar"},
        {"control type item 17", [&] { return control.GetContentForIndex(17); }, u"listbox"},
        {"caption at 1/3", [&] { return caption.GetContentAt(1.0 / 3); }, u"small"},
        {"caption beyond the names", [&] { return caption.GetContentForIndex(-1); }, u""},
    };
    // The caption's index -1 goes through the same checks: a choice without a name must still give
    // a record flagged as text, with an empty string in it, and not a null content.
    for (const Case& c : cases)
        ExpectTextContent(c.make(), c.text, c.what);
}

// Through the interface, for every choice of a menu and across positions, the contents hold what
// the text operations give, so a subclass's texts reach its contents.
TEST(YValueContent, ContentsFollowTheTextsOfEveryValue)
{
    YWriteShapeNames();
    std::vector<std::unique_ptr<YValue>> values;
    values.push_back(std::make_unique<YValueDouble>(Own(1.0), 0.5, 6.5));
    values.push_back(std::make_unique<YValueInt32>(Own(3), -4, 4));
    values.push_back(std::make_unique<YValueFloat>(Own(0.0f), 0, 3));
    values.push_back(std::make_unique<YValueStepPercents>(Own(0.5), 0.25, 0, 1));
    values.push_back(std::make_unique<YValueDegreesFrom01>(Own(0.25), 0, 1));
    values.push_back(std::make_unique<YValueFrequency>(Own(1000.0), 20, 20000));
    values.push_back(std::make_unique<YValueSignalGeneratorShape>(Own(5.0), 0, 15));
    values.push_back(Enum<YStdIcon>(26));
    values.push_back(Enum<YLocale::Language>(3));
    values.push_back(Enum<YCheckBoxState>(2));

    // Both ends, a fraction with no exact binary form and a point just short of the end, where
    // rounding to an item or a digit is most likely to differ between two code paths.
    const double positions[] = {0, 0.125, 1.0 / 3, 0.5, 0.999, 1};
    for (const std::unique_ptr<YValue>& value : values) {
        std::string name = Narrow(value->GetDisplayText());
        ExpectTextContent(value->GetDisplayContent(), U16(value->GetDisplayText()), name);
        int count = value->GetCount();
        // With no items the loop below would pass without checking anything, so a count of zero
        // ends the test.
        ASSERT_GT(count, 0) << name;
        for (int i = 0; i < count; ++i)
            ExpectTextContent(value->GetContentForIndex(i), U16(value->GetTextForIndex(i)),
                              name + " item " + std::to_string(i));
        for (double position : positions)
            ExpectTextContent(value->GetContentAt(position), U16(value->GetTextAt(position)),
                              name + " at " + std::to_string(position));
    }
}

TEST(YValueContent, DisplayContentUsesTheTextHandlerAndKeepsItsText)
{
    YWriteShapeNames();
    // 2.25 lies a quarter of the way from shape 2 to shape 3, so the handler mixes 75% of the one
    // with 25% of the other.
    YValueStepDouble value(Own(2.25), 0.01, 0, 15);
    value.textHandler = YFormatShapeMixCallback;

    YContentDataRef shown = value.GetDisplayContent();
    ExpectTextContent(shown, u"75% Sine power 8, 25% Sine power 4", "handler's text");
    ExpectTextContent(value.GetContentAt(0), u"0.0000", "positions ignore the handler");
    ExpectTextContent(value.GetContentForIndex(15), u"15.0000", "items ignore the handler");

    // A content is a copy of the text: later changes of the value leave it as it was, and every
    // call makes a record of its own.
    value.SetIndex(3);
    // Index 3 is the value 3 here, just as item 15 reads 15.0000, so the new text has a single
    // shape and no percentages.
    ExpectTextContent(shown, u"75% Sine power 8, 25% Sine power 4", "taken before the change");
    YContentDataRef again = value.GetDisplayContent();
    ExpectTextContent(again, u"Sine power 4", "after the change");
    // Nothing changes between these two calls, so this also rules out a record cached for an
    // unchanged value.
    EXPECT_FALSE(again.SharesWith(value.GetDisplayContent()));
}

TEST(YValueContent, ContentsStayOnOneLine)
{
    YWriteShapeNames();
    YValueSignalGeneratorShape shape(Own(2.25), 0, 15);
    YContentDataRef content = shape.GetDisplayContent();
    YContentTestDrawer drawer;
    EXPECT_FALSE(content->CanWrap(content));
    // "75% Sine power 8, 25% Sine power 4" is 34 characters of 10 px; in 60 px it still takes
    // one line of 12 px.
    EXPECT_EQ(content->GetHeightForWidth(content, drawer, 60, nullptr), 12);
}
