// The line layout of multi-line edits with a font whose every character is 10 pixels wide.
#include "controls/YEditLayout.h"
#include "tests/drawer/YFakeFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<YEditLine>;

struct LayoutCase {
    const char* name;
    const char16_t* text;
    int32_t width;
    bool wrap;
    Lines lines;
};

class YEditLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(YEditLayoutTest, Lines)
{
    const LayoutCase& c = GetParam();
    FakeFont font(10, 8, 10);
    YEditLayout layout;
    EXPECT_TRUE(layout.Rebuild(YString(c.text), font, c.width, c.wrap));
    EXPECT_EQ(layout.GetLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YEditLayoutTest,
    testing::Values(
        LayoutCase{"LetterAndBreak", u"a\n", 100, true, {{0, 1}, {2, 0}}},
        LayoutCase{"LetterAndBreakUnwrapped", u"a\n", 100, false, {{0, 1}, {2, 0}}},
        LayoutCase{"Empty", u"", 100, true, {{0, 0}}},
        LayoutCase{"EmptyUnwrapped", u"", 100, false, {{0, 0}}},
        // 50 pixels hold five characters only when the line may use all of them: the layout
        // gives the font the width less one.
        LayoutCase{"BlankThatFitsWithinWidthLessOne", u"ab cd ef", 51, true, {{0, 5}, {6, 2}}},
        LayoutCase{"BlankBeforeTheLastFittingWord", u"ab cd ef", 50, true, {{0, 2}, {3, 2}, {6, 2}}},
        LayoutCase{"HardBreaksInsideWrapping", u"ab\ncd\n\nef", 100, true,
                   {{0, 2}, {3, 2}, {6, 0}, {7, 2}}},
        // A word without a blank is broken where it no longer fits; nothing is hidden.
        LayoutCase{"WordWithoutBlank", u"abcdefg", 31, true, {{0, 3}, {3, 3}, {6, 1}}},
        // A character wider than the line still takes a line (no endless loop).
        LayoutCase{"CharacterWiderThanTheLine", u"ab", 5, true, {{0, 1}, {1, 1}}},
        LayoutCase{"UnwrappedKeepsLongLines", u"ab cd ef\nx", 20, false, {{0, 8}, {9, 1}}},
        LayoutCase{"UnwrappedFinalBreak", u"ab\ncde\n", 20, false, {{0, 2}, {3, 3}, {7, 0}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(YEditLayoutRules, NoWidthLeavesNoLines)
{
    FakeFont font(10, 8, 10);
    YEditLayout layout;
    ASSERT_TRUE(layout.Rebuild(YString("abc"), font, 100, true));
    for (int32_t width : {0, -5}) {
        EXPECT_FALSE(layout.Rebuild(YString("abc"), font, width, true));
        EXPECT_TRUE(layout.GetLines().empty());
        EXPECT_EQ(layout.LineOf(2), 0);
    }
}

TEST(YEditLayoutRules, WidestLineIsMeasuredOnlyWithoutWrapping)
{
    FakeFont font(10, 8, 10);
    YEditLayout layout;
    layout.Rebuild(YString("ab\ncdef\ng"), font, 20, false);
    EXPECT_EQ(layout.GetWidestLine(), 40);
    layout.Rebuild(YString("abcdefgh"), font, 200, true);
    EXPECT_EQ(layout.GetWidestLine(), 40);
}

TEST(YEditLayoutRules, LineOfAnIndex)
{
    FakeFont font(10, 8, 10);
    YEditLayout layout;
    layout.Rebuild(YString("ab\ncde\n"), font, 100, false);
    // The end of a line belongs to it; past the text the last line answers.
    const std::vector<std::pair<int32_t, int>> cases = {{0, 0}, {2, 0}, {3, 1}, {6, 1}, {7, 2},
                                                        {99, 2}};
    for (const auto& [index, line] : cases)
        EXPECT_EQ(layout.LineOf(index), line) << index;
}

} // namespace
