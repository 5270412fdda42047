// The bitmap drawer's gradient fill: line weights and colours, one FillRectangle of the drawer
// per line inside the clip rectangle, and its guard.
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"
#include "tests/support/YDebugLogRecorder.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

const YColor kBlack{0, 0, 0, 255};
const YColor kWhite{255, 255, 255, 255};

// A bitmap drawer that logs the FillRectangle calls it receives, then draws them (or throws).
class LineLog : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::YDrawerToYBitmap;

    struct Line {
        YRect rect;
        YColor colour;
        YColorOp op;
    };
    std::vector<Line> lines;
    enum class Failure { None, Expected, Foreign } failure = Failure::None;

    void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color,
                       YColorOp op) override
    {
        lines.push_back({{x1, y1, x2, y2}, color, op});
        if (failure == Failure::Expected)
            throw YException("recorded failure");
        if (failure == Failure::Foreign)
            throw std::runtime_error("recorded failure");
        YDrawerToYBitmap::FillRectangle(x1, y1, x2, y2, color, op);
    }
};

} // namespace

TEST(YDrawerGradient, BlackToWhiteAcross256Columns)
{
    // Column i has the weight i, so the grey (i * 255) >> 8; opaque ends keep alpha 254.
    YBitmap b(256, 2, false);
    YDrawerToYBitmap(&b).FillRectangleGradient(0, 0, 255, 1, kBlack, kWhite, 1, YColorOp::Copy);
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(b.GetColor(x, 0), Grey((x * 255) >> 8, 254)) << x;
        ASSERT_EQ(b.GetColor(x, 1), Grey((x * 255) >> 8, 254)) << x;
    }
}

TEST(YDrawerGradient, ThreeRowsAndSingleLines)
{
    // Any direction but 1 runs down the rows: weights 0, 127, 255.
    for (int direction : {2, 0, -1}) {
        YBitmap b(2, 3, false);
        YDrawerToYBitmap(&b).FillRectangleGradient(0, 0, 1, 2, kBlack, kWhite, direction,
                                                   YColorOp::Copy);
        EXPECT_EQ(b.GetColor(1, 0), Grey(0, 254)) << direction;
        EXPECT_EQ(b.GetColor(1, 1), Grey(126, 254)) << direction;
        EXPECT_EQ(b.GetColor(1, 2), Grey(254, 254)) << direction;
    }
    // A single line is the first colour at 255/256, in every byte.
    const YColor first = RGB(200, 100, 50, 129), expected = RGB(199, 99, 49, 128);
    for (int direction : {1, 2}) {
        YBitmap b(3, 3, false);
        YDrawerToYBitmap drawer(&b);
        drawer.FillRectangleGradient(1, 1, 1, 1, first, kWhite, direction, YColorOp::Copy);
        EXPECT_EQ(b.GetColor(1, 1), expected) << direction;
        EXPECT_EQ(b.GetColor(0, 1), YColor{}) << direction;
        EXPECT_EQ(b.GetColor(1, 2), YColor{}) << direction;
    }
}

TEST(YDrawerGradient, EachLineIsAFillRectangleOfTheDrawerInsideTheClip)
{
    YBitmap b(10, 10, false);
    LineLog drawer(&b);
    b.SetClipRect({2, 0, 5, 9});
    // Columns -5 ... 20 over a span of 25: only columns 2 to 5 are drawn, weighted from -5.
    drawer.FillRectangleGradient(-5, 3, 20, 4, kBlack, kWhite, 1, YColorOp::Subtract);
    ASSERT_EQ(drawer.lines.size(), 4u);
    const int weights[] = {71, 81, 91, 102};  // 255 * (x + 5) / 25
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(drawer.lines[i].rect, (YRect{2 + i, 3, 2 + i, 4})) << i;
        EXPECT_EQ(drawer.lines[i].colour, Grey((weights[i] * 255) >> 8, 254)) << i;
        EXPECT_EQ(drawer.lines[i].op, YColorOp::Subtract) << i;
    }

    // Nothing at all for an empty rectangle or one that misses the clip.
    drawer.lines.clear();
    drawer.FillRectangleGradient(4, 0, 3, 9, kBlack, kWhite, 1, YColorOp::Copy);
    drawer.FillRectangleGradient(0, 5, 9, 4, kBlack, kWhite, 2, YColorOp::Copy);
    drawer.FillRectangleGradient(6, 0, 9, 9, kBlack, kWhite, 1, YColorOp::Copy);
    drawer.FillRectangleGradient(0, 10, 9, 19, kBlack, kWhite, 2, YColorOp::Copy);
    EXPECT_TRUE(drawer.lines.empty());

    // Nor without a target.
    LineLog none;
    none.FillRectangleGradient(0, 0, 9, 9, kBlack, kWhite, 2, YColorOp::Copy);
    EXPECT_TRUE(none.lines.empty());
}

TEST(YDrawerGradient, HugeRectangleDrawsOnlyItsVisibleRowsWithTheirOwnWeights)
{
    // 2^31 rows: only the 3 rows of the bitmap are visited. Row 0 is line 2^30 of a span of
    // 2^31 - 1, weight 127, which 32-bit products would get wrong.
    YBitmap b(4, 3, false);
    LineLog drawer(&b);
    drawer.FillRectangleGradient(1, -(1 << 30), 2, (1 << 30) - 1, kBlack, kWhite, 2,
                                 YColorOp::Copy);
    ASSERT_EQ(drawer.lines.size(), 3u);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(drawer.lines[y].rect, (YRect{1, y, 2, y})) << y;
        EXPECT_EQ(b.GetColor(1, y), Grey(126, 254)) << y;
        EXPECT_EQ(b.GetColor(0, y), YColor{}) << y;
    }
}

TEST(YDrawerGradient, FailuresEndTheCallAndForeignOnesAreLogged)
{
    YBitmap b(4, 4, false);
    LineLog drawer(&b);
    g_recordedDebugLog.clear();
    YSetDebugLogObserver(&RecordDebugLog);
    drawer.failure = LineLog::Failure::Expected;
    EXPECT_NO_THROW(drawer.FillRectangleGradient(0, 0, 3, 3, kBlack, kWhite, 2, YColorOp::Add));
    EXPECT_TRUE(g_recordedDebugLog.empty());
    drawer.failure = LineLog::Failure::Foreign;
    EXPECT_NO_THROW(drawer.FillRectangleGradient(0, 0, 3, 3, kBlack, kWhite, 2, YColorOp::Add));
    YSetDebugLogObserver(nullptr);
    // Each call stopped at its first line.
    EXPECT_EQ(drawer.lines.size(), 2u);
    ASSERT_EQ(g_recordedDebugLog.size(), 1u);
    EXPECT_EQ(g_recordedDebugLog[0], u"SYSTEM EXCEPTION! YDrawerToYBitmap::FillRectangleGradient");
}
