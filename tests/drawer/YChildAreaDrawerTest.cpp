/*
 * Checks how a YDrawer built over an inner drawer hands calls on to it. Calls into the child reach
 * a RecordingDrawer, which logs them as text, so the expected strings show which coordinates were
 * shifted by the offset and which arguments passed untouched. A clip rectangle read back travels
 * the other way and is shifted by the negated offset. The remaining tests cover the child's own
 * size, the point lists that it copies only when there is an offset, and a drawer with no inner
 * one, where forwarding throws.
 */
#include "core/YList.h"
#include "drawer/YDrawer.h"
#include "tests/drawer/YDrawerTestSupport.h"
#include "tests/drawer/YRecordingDrawer.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Op = YColorOp;
const YColor kColour{1, 2, 3, 4};

} // namespace

TEST(YChildAreaDrawer, ShiftsDestinationsAndPassesEverythingElseOn)
{
    RecordingDrawer inner;
    YBitmap bitmap;
    inner.Name(&bitmap, "bitmap");
    // With this offset 15 and 20 become 5 and 10 across, and 25 and 30 become 5 and 10 down, while
    // source positions, radii and alpha stay as passed. Operators are logged by number, for
    // example 7 for Add and 3 for Copy.
    YDrawer child(&inner, -10, -20);
    struct Case {
        std::function<void()> call;
        const char* expected;
    };
    const Case cases[] = {
        {[&] { child.FillRectangle(15, 25, 20, 30, kColour, Op::Add); },
         "FillRectangle(5, 5, 10, 10, {1 2 3 4}, 7)"},
        {[&] { child.Rectangle(15, 25, 20, 30, kColour, Op::Copy); },
         "Rectangle(5, 5, 10, 10, {1 2 3 4}, 3)"},
        {[&] { child.BitBlt(15, 25, 20, 30, &bitmap, 1, 2, 300, Op::Invert); },
         "BitBlt(5, 5, 10, 10, bitmap, 1, 2, 300, 6)"},
        {[&] { child.DrawAlphaMask(15, 25, 20, 30, nullptr, 1, 2, kColour, Op::Darken); },
         "DrawAlphaMask(5, 5, 10, 10, null, 1, 2, {1 2 3 4}, 10)"},
        {[&] { child.StretchBlt(15, 25, 20, 30, &bitmap, 1, 2, 3, 4, 99, Op::Alphablend); },
         "StretchBlt(5, 5, 10, 10, bitmap, 1, 2, 3, 4, 99, 1)"},
        {[&] {
             child.FillRectangleGradient(15, 25, 20, 30, kColour, {5, 6, 7, 8}, 2, Op::Modulate);
         },
         "FillRectangleGradient(5, 5, 10, 10, {1 2 3 4}, {5 6 7 8}, 2, 2)"},
        {[&] { child.RoundRectangle(15, 25, 20, 30, 3, kColour, Op::Overlay); },
         "RoundRectangle(5, 5, 10, 10, 3, {1 2 3 4}, 4)"},
        {[&] { child.FillRoundRectangle(15, 25, 20, 30, 3, kColour, Op::Overlay); },
         "FillRoundRectangle(5, 5, 10, 10, 3, {1 2 3 4}, 4)"},
        {[&] { child.Circle(15, 25, 6, kColour, Op::Subtract); },
         "Circle(5, 5, 6, {1 2 3 4}, 8)"},
        {[&] { child.FillCircle(15, 25, 6, kColour, Op::Subtract); },
         "FillCircle(5, 5, 6, {1 2 3 4}, 8)"},
        {[&] { child.MoveTo({15, 25}); }, "MoveTo(5, 5)"},
        {[&] { child.LineTo({15, 25}, kColour, Op::Color); }, "LineTo(5, 5, {1 2 3 4}, 5)"},
        {[&] { child.MoveToD({15.5, 25.25}); }, "MoveToD(5.5, 5.25)"},
        {[&] { child.LineToD({15.5, 25.25}, kColour, Op::Color); },
         "LineToD(5.5, 5.25, {1 2 3 4}, 5)"},
        {[&] { child.SetPixel({15, 25}, kColour); }, "SetPixel(5, 5, {1 2 3 4})"},
        {[&] { EXPECT_EQ(child.GetPixel({15, 25}), inner.pixel); }, "GetPixel(5, 5)"},
        {[&] { child.SetClipRect({15, 25, 20, 30}); }, "SetClipRect(5, 5, 10, 10)"},
        {[&] { child.PolyLine(Points({{15, 25}, {16, 26}}), kColour, Op::Lighten); },
         "PolyLine([5,5 6,6], {1 2 3 4}, 9)"},
        {[&] { child.FillPolygon(Points({{15, 25}, {16, 26}}), kColour, Op::Lighten); },
         "FillPolygon([5,5 6,6], {1 2 3 4}, 9)"},
        // Text always blends in a child area.
        {[&] {
             // The caller asks for Copy, which would be logged as 3; the logged 1 is Alphablend's
             // value.
             child.AlignedTextOut(nullptr, 15, 25, 20, 30, YString("Hi"), 17, kColour, Op::Copy);
         },
         "AlignedTextOut(null, 5, 5, 10, 10, \"Hi\", 17, {1 2 3 4}, 1)"},
        // Style queries pass unchanged.
        {[&] { EXPECT_EQ(child.GetStdIcon(YStdIcon(50)), nullptr); }, "GetStdIcon(50)"},
        {[&] { EXPECT_EQ(child.GetStdBitmap(YStdBitmap(3)), nullptr); }, "GetStdBitmap(3)"},
        {[&] { EXPECT_EQ(child.GetStdFont(YStdFont(-1)), nullptr); }, "GetStdFont(-1)"},
        {[&] { EXPECT_EQ(child.GetStdColor(YStdColor(2)), inner.pixel); }, "GetStdColor(2)"},
        {[&] { EXPECT_EQ(child.GetMetric(10), 7); }, "GetMetric(10)"},
        {[&] { EXPECT_EQ(child.GetStateAlpha(), 128); }, "GetStateAlpha()"},
        {[&] { EXPECT_EQ(child.ScaleX(4), 8); }, "ScaleX(4)"},
        {[&] { EXPECT_EQ(child.ScaleY(4), 12); }, "ScaleY(4)"},
        {[&] { EXPECT_EQ(child.GetState(), 5); }, "GetState()"},
        {[&] { child.SetState(9); }, "SetState(9)"},
    };
    for (const Case& c : cases) {
        // Clearing first makes the one-element list mean exactly one call to the inner drawer,
        // with nothing before or after it.
        inner.calls.clear();
        c.call();
        EXPECT_EQ(inner.calls, std::vector<std::string>{c.expected});
    }
}

TEST(YChildAreaDrawer, ClipRectangleReadsInItsOwnCoordinates)
{
    RecordingDrawer inner;
    inner.clip = {0, 0, 99, 99};
    YDrawer child(&inner, -10, -20);
    // Reading subtracts the offset that drawing adds: 0 - (-10) = 10 and 99 - (-20) = 119, so the
    // child reports the inner clip in the coordinates its callers draw with.
    EXPECT_EQ(child.GetClipRect(), (YRect{10, 20, 109, 119}));
}

TEST(YChildAreaDrawer, SizeIsItsOwnOrTheInnerSizeLessTheOffset)
{
    // A width or height of zero means no size of its own, and each axis is decided separately.
    // With offset 30, 40 and width 17, height 0, the width is 17 while the height is 100 - 40 =
    // 60. A negative offset enlarges the result: 200 + 10 = 210.
    struct Case { int32_t xOffset, yOffset, width, height, expectedWidth, expectedHeight; };
    for (Case c : {Case{-10, 0, 0, 0, 210, 100}, Case{30, 40, 0, 0, 170, 60},
                   Case{30, 40, 17, 0, 17, 60}, Case{30, 40, 0, 9, 170, 9}}) {
        RecordingDrawer inner;  // 200 x 100
        YDrawer child(&inner, c.xOffset, c.yOffset, c.width, c.height);
        EXPECT_EQ(child.GetWidth(), c.expectedWidth) << c.xOffset << ", " << c.width;
        EXPECT_EQ(child.GetHeight(), c.expectedHeight) << c.yOffset << ", " << c.height;
    }
}

TEST(YChildAreaDrawer, PointListsAreTheCallersOwnWithoutOffsetAndCopiesWithOne)
{
    YPointList points = Points({{1, 2}, {3, 4}, {5, 6}});
    {
        RecordingDrawer inner;
        YDrawer child(&inner, 0, 0);
        child.PolyLine(points, kColour, Op::Alphablend);
        // Addresses are compared, not contents: without an offset the inner drawer must receive
        // the caller's own list.
        EXPECT_EQ(inner.lastList, &points);
        child.FillPolygon(points, kColour, Op::Alphablend);
        EXPECT_EQ(inner.lastList, &points);
    }
    // An offset on one axis is enough to require a copy. Each y drops by one, so 1,2 arrives as
    // 1,1. The recorder logs the call before it throws, so both rounds expect the same string.
    for (bool throws : {false, true}) {
        RecordingDrawer inner;
        if (throws)
            inner.throwOn = "PolyLine";
        YDrawer child(&inner, 0, -1);
        if (throws)
            EXPECT_THROW(child.PolyLine(points, kColour, Op::Alphablend), YException);
        else
            child.PolyLine(points, kColour, Op::Alphablend);
        // The pointer is only compared here, not followed, since the copy may already be gone.
        EXPECT_NE(inner.lastList, &points);
        EXPECT_EQ(inner.calls,
                  std::vector<std::string>{"PolyLine([1,1 3,3 5,5], {1 2 3 4}, 1)"});
        // The caller's list must keep its values whether or not the inner call threw.
        EXPECT_EQ(points[0], (YPoint{1, 2}));
        EXPECT_EQ(points[2], (YPoint{5, 6}));
    }
}

TEST(YChildAreaDrawer, WithoutAnInnerDrawerForwardingIsNotImplemented)
{
    // A default-constructed drawer has nothing to forward to, so each call in the table must
    // throw, with a message that names the method called.
    YDrawer bare;
    struct Case {
        std::function<void()> call;
        const char16_t* message;
    };
    const Case cases[] = {
        {[&] { bare.GetWidth(); }, u"Service \"YDrawer::GetWidth\" is not implemented."},
        {[&] { bare.GetClipRect(); }, u"Service \"YDrawer::GetClipRect\" is not implemented."},
        {[&] { bare.FillRectangle(0, 0, 1, 1, kColour, Op::Copy); },
         u"Service \"YDrawer::FillRectangle\" is not implemented."},
        {[&] { bare.GetStdColor(YStdColor(0)); },
         u"Service \"YDrawer::GetStdColor\" is not implemented."},
        {[&] { bare.PolyLine(YPointList(), kColour, Op::Copy); },
         u"Service \"YDrawer::PolyLine\" is not implemented."},
    };
    for (const Case& c : cases)
        EXPECT_YEXCEPTION(c.call(), c.message, Y_ERROR_NOT_IMPLEMENTED);
    // A size of its own needs no inner drawer.
    EXPECT_EQ(YDrawer(nullptr, 0, 0, 30, 40).GetWidth(), 30);
}
