/*
 * Checks how the bitmap drawer handles its target outside shapes and text: clip, single pixels,
 * current points, paletted and absent targets, and the static functions that prepare, update and
 * create bitmaps. Clip and current points are kept in the YBitmap, so the tests set them through
 * one drawer and read them from the bitmap or a second drawer. Failures inside the static
 * functions do not reach the caller; they show in the result and, for exceptions other than
 * YException, in the recorded debug log.
 */
#include "drawer/YDrawerToYBitmap.h"
#include "tests/drawer/YDrawerTestSupport.h"
#include "tests/support/YDebugLogRecorder.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// What GetPixel answers when there is no readable pixel: outside the clip or without a target.
const YColor kOpaqueBlack{0, 0, 0, 255};

// A bitmap whose premultiplied copy cannot be made: the failure is a YException or something else.
class FailingBitmap : public YBitmap {
public:
    // 4 x 4 rather than empty, because PrepareBitmap returns false for an empty bitmap anyway.
    FailingBitmap(bool foreign) : YBitmap(4, 4, false), m_foreign(foreign) {}
    YSysBitmap* CreateAlphaSysBitmap() override
    {
        if (m_foreign)
            throw std::runtime_error("no memory");
        throw YException("Could not create system bitmap with alpha.");
    }

private:
    bool m_foreign;
};

} // namespace

TEST(YDrawerToYBitmap, SizeAndClipAreTheTargets)
{
    YBitmap bitmap(100, 50, false);
    YDrawerToYBitmap drawer(&bitmap);
    EXPECT_EQ(drawer.GetWidth(), 100);
    EXPECT_EQ(drawer.GetHeight(), 50);
    drawer.SetClipRect({-5, -5, 10000, 10000});
    // Right and bottom are inclusive, so a 100 x 50 bitmap ends at 99, 49.
    EXPECT_EQ(drawer.GetClipRect(), (YRect{0, 0, 99, 49}));
    drawer.SetClipRect({6, 7, 20, 30});
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{6, 7, 20, 30}));
    EXPECT_EQ(YDrawerToYBitmap(&bitmap).GetClipRect(), (YRect{6, 7, 20, 30}));
}

TEST(YDrawerToYBitmap, PixelsAreReadAndWrittenOnlyInsideTheClip)
{
    // Columns 2 to 6 and rows 3 to 5 are inside; the rest holds kSentinel, which differs from
    // kOpaqueBlack, so a read past the clip would show.
    YBitmap bitmap = SentinelBitmap(10, 8, {2, 3, 6, 5});
    YDrawerToYBitmap drawer(&bitmap);
    // Inside the bitmap, outside the clip.
    EXPECT_EQ(drawer.GetPixel({0, 0}), kOpaqueBlack);
    EXPECT_EQ(drawer.GetPixel({7, 4}), kOpaqueBlack);
    EXPECT_EQ(drawer.GetPixel({-1, 4}), kOpaqueBlack);
    EXPECT_EQ(drawer.GetPixel({2, 3}), bitmap.GetColor(2, 3));

    // Stored exactly, not blended.
    drawer.SetPixel({6, 5}, {255, 255, 255, 0});
    // Alpha 0 tells the two apart: a blend would have left the gradient pixel, RGB(42, 55, 33,
    // 134).
    EXPECT_EQ(bitmap.GetColor(6, 5), (YColor{255, 255, 255, 0}));
    EXPECT_EQ(drawer.GetPixel({6, 5}), (YColor{255, 255, 255, 0}));
    // One step past each edge of the clip, then outside the bitmap, then coordinates whose y *
    // width would overflow 32 bits.
    for (YPoint outside : {YPoint{1, 3}, YPoint{7, 5}, YPoint{2, 2}, YPoint{6, 6},
                           YPoint{-1, -1}, YPoint{10, 8}, YPoint{1 << 30, -(1 << 30)}})
        drawer.SetPixel(outside, {1, 1, 1, 1});
    EXPECT_EQ(ChangedSentinels(bitmap, {2, 3, 6, 5}), 0);
}

TEST(YDrawerToYBitmap, CurrentPointsLiveInTheBitmap)
{
    YBitmap bitmap(4, 4, false);
    // The integer and the double point are separate, and neither is clamped to the bitmap.
    YDrawerToYBitmap(&bitmap).MoveTo({-3, 7});
    YDrawerToYBitmap(&bitmap).MoveToD({0.25, -1e9});
    EXPECT_EQ(bitmap.currentX, -3);
    EXPECT_EQ(bitmap.currentY, 7);
    EXPECT_EQ(bitmap.currentXD, 0.25);
    EXPECT_EQ(bitmap.currentYD, -1e9);
}

TEST(YDrawerToYBitmap, PalettedTargetIsReadThroughItsPaletteAndNotWritten)
{
    YColor palette[256] = {};
    palette[0] = {10, 20, 30, 40};
    YBitmap bitmap;
    bitmap.CreatePaletted({3, 3}, palette);
    YDrawerToYBitmap drawer(&bitmap);
    EXPECT_EQ(drawer.GetPixel({1, 1}), palette[0]);
    drawer.SetPixel({1, 1}, {1, 1, 1, 1});
    // Index 4 is pixel (1, 1): 1 * 3 + 1. A stray write could hit the index or the palette entry,
    // so both are checked.
    EXPECT_EQ(bitmap.GetIndices()[4], 0);
    EXPECT_EQ(bitmap.GetPalette()[0], palette[0]);
}

TEST(YDrawerToYBitmap, WithoutATargetItIsEmpty)
{
    YDrawerToYBitmap drawer;
    EXPECT_EQ(drawer.GetWidth(), 0);
    EXPECT_EQ(drawer.GetHeight(), 0);
    EXPECT_EQ(drawer.GetClipRect(), YRect());
    drawer.SetClipRect({0, 0, 9, 9});
    // With no bitmap to hold it, the clip just set is lost.
    EXPECT_EQ(drawer.GetClipRect(), YRect());
    drawer.MoveTo({1, 1});
    drawer.MoveToD({1, 1});
    drawer.SetPixel({0, 0}, {1, 2, 3, 4});
    EXPECT_EQ(drawer.GetPixel({0, 0}), kOpaqueBlack);
    // Style questions need a style-bound drawer.
    EXPECT_THROW(drawer.GetMetric(0), YException);
}

TEST(YDrawerToYBitmap, PrepareBitmapMakesThePremultipliedCopyOnce)
{
    YBitmap empty;
    EXPECT_FALSE(YDrawerToYBitmap::PrepareBitmap(empty));

    YBitmap bitmap = MakeBitmap(2, 1, [](int x, int) { return Grey(200, x ? 128 : 255); });
    ASSERT_TRUE(YDrawerToYBitmap::PrepareBitmap(bitmap));
    YSysBitmap* copy = bitmap.GetAlphaSysBitmap();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(YDrawerToYBitmap::PrepareBitmap(bitmap));
    // The same pointer shows that the second call kept the first copy.
    EXPECT_EQ(bitmap.GetAlphaSysBitmap(), copy);

    YDrawerToYBitmap::UpdateBitmap(bitmap);
    // UpdateBitmap drops the copy; on an empty bitmap, which has none, it must simply return.
    EXPECT_EQ(bitmap.GetAlphaSysBitmap(), nullptr);
    YDrawerToYBitmap::UpdateBitmap(empty);
}

TEST(YDrawerToYBitmap, PrepareBitmapFailsQuietlyAndReportsForeignFailures)
{
    DebugLogRecorder log;
    FailingBitmap failing(false);
    EXPECT_FALSE(YDrawerToYBitmap::PrepareBitmap(failing));
    // Must be empty here, since the comparison below expects the foreign failure's line alone.
    EXPECT_TRUE(g_recordedDebugLog.empty());

    FailingBitmap foreign(true);
    EXPECT_FALSE(YDrawerToYBitmap::PrepareBitmap(foreign));
    EXPECT_EQ(g_recordedDebugLog,
              std::vector<std::u16string>{u"SYSTEM EXCEPTION! YDrawerToYBitmap::PrepareBitmap"});
}

TEST(YDrawerToYBitmap, CreateBitmapMakesADirectAccessBitmapAndDropsFailures)
{
    DebugLogRecorder log;
    YBitmap bitmap;
    YDrawerToYBitmap::CreateBitmap(bitmap, {7, 5});
    EXPECT_EQ(bitmap.GetWidth(), 7);
    EXPECT_EQ(bitmap.GetHeight(), 5);
    EXPECT_NE(bitmap.GetSysBitmap(), nullptr);
    // Too many pixels for a system bitmap: the failure ends the call, the bitmap is empty.
    YDrawerToYBitmap::CreateBitmap(bitmap, {1 << 16, 1 << 15});
    // 65536 * 32768 is 2^31 pixels, one more than a signed 32-bit count holds. The earlier 7 x 5
    // contents are gone too.
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_TRUE(g_recordedDebugLog.empty());
}

TEST(YDrawerToYBitmap, ChildAreaOverABitmapDrawsAtTheOffset)
{
    YBitmap bitmap(20, 20, false);
    YDrawerToYBitmap target(&bitmap);
    YDrawer child(&target, 5, 6);
    EXPECT_EQ(child.GetWidth(), 15);
    child.SetPixel({1, 2}, {9, 9, 9, 9});
    EXPECT_EQ(bitmap.GetColor(6, 8), (YColor{9, 9, 9, 9}));
    child.SetClipRect({-10, -10, 3, 3});
    // The offset is added first, then the bitmap's bounds cut: -10 + 5 = -5 becomes 0, and 3 + 5 =
    // 8, 3 + 6 = 9 stay.
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, 8, 9}));
    // Read back minus the offset, the cut left edge is 0 - 5 = -5, not the -10 passed in.
    EXPECT_EQ(child.GetClipRect(), (YRect{-5, -6, 3, 3}));
}
