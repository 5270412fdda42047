#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YCursor.h"
#include "graphics/YSysBitmap.h"
#include "tests/graphics/YGraphicsTestSupport.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestGdi.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;  // written opaque, see the device layer
constexpr uint32_t kBlack = 0xFF000000;

uint32_t Opaque(YColor c) { return uint32_t(c.B | c.G << 8 | c.R << 16) | 0xFF000000u; }

// A cursor over a one-row image of the given colours.
std::unique_ptr<YCursor> CursorOf(const std::vector<YColor>& colors, uint8_t minimumAlpha = 50)
{
    auto cursor = std::make_unique<YCursor>();
    cursor->SetImage(std::make_unique<YBitmap>(
        MakeBitmap(int(colors.size()), 1, [&](int x, int) { return colors[size_t(x)]; })));
    cursor->SetMinimumAlpha(minimumAlpha);
    return cursor;
}

struct CursorBits {
    YGdiIconInfo info;
    std::vector<uint32_t> mask, color;
};

// The mask and colour bitmaps the cursor was made of.
CursorBits Read(const YWin32Cursor& cursor)
{
    CursorBits bits;
    if (!YGdi::GetIconInfo(cursor.GetHandle(), bits.info))
        return bits;
    bits.mask = ReadPixels32(bits.info.mask);
    bits.color = ReadPixels32(bits.info.color);
    YGdi::DeleteObject(bits.info.mask);
    YGdi::DeleteObject(bits.info.color);
    return bits;
}

// An icon of width x height from colour pixels and mask bytes (non-zero: transparent); the
// colour bitmap is left out when colors is empty.
YGdiHandle MakeIcon(int width, int height, const std::vector<uint32_t>& colors,
                    const std::vector<uint8_t>& mask)
{
    std::array<YColor, 256> palette{};
    YGdiIconInfo info;
    info.mask = YCreateDIBSection8Copy(width, height, mask.data(), palette.data());
    info.color = colors.empty() ? YGdiHandle::None : MakeSection32(width, height, colors);
    YGdiHandle icon = YGdi::CreateIconIndirect(info);
    YGdi::DeleteObject(info.mask);
    YGdi::DeleteObject(info.color);
    return icon;
}

} // namespace

TEST(YWin32Cursor, PixelsBelowTheMinimumAlphaAreTransparent)
{
    YColor shown = RGB(10, 20, 30, 50);
    YColor opaque = RGB(1, 2, 3, 255);
    auto cursor = CursorOf({RGB(90, 90, 90, 49), shown, opaque});
    cursor->SetHotSpot(2, 0);
    YWin32Cursor win(*cursor);
    CursorBits bits = Read(win);
    EXPECT_FALSE(bits.info.isIcon);
    EXPECT_EQ(bits.info.hotX, 2u);
    EXPECT_EQ(bits.info.hotY, 0u);
    EXPECT_EQ(bits.mask, (std::vector<uint32_t>{kWhite, kBlack, kBlack}));
    EXPECT_EQ(bits.color, (std::vector<uint32_t>{kBlack, Opaque(shown), Opaque(opaque)}));

    // Fully opaque: an all-black mask; everything below the threshold: invisible.
    YWin32Cursor solid(*CursorOf({opaque, opaque}));
    EXPECT_EQ(Read(solid).mask, (std::vector<uint32_t>{kBlack, kBlack}));
    YWin32Cursor invisible(*CursorOf({RGB(1, 2, 3, 100), shown}, 101));
    CursorBits none = Read(invisible);
    EXPECT_EQ(none.mask, (std::vector<uint32_t>{kWhite, kWhite}));
    EXPECT_EQ(none.color, (std::vector<uint32_t>{kBlack, kBlack}));
}

TEST(YWin32Cursor, FailureLeavesNothingBehind)
{
    int before = YGdi::CountObjects();
    auto cursor = CursorOf({RGB(1, 2, 3)});
    {
        YGdiLogScope log;
        YGdi::FailCall("CreateIconIndirect");
        EXPECT_YEXCEPTION(YWin32Cursor win(*cursor), u"Could not create system cursor.", 0)
            << "a refused cursor is reported";
    }
    // A cursor without an image cannot be made either.
    EXPECT_THROW(YWin32Cursor{YCursor()}, YException);
    EXPECT_EQ(YGdi::CountObjects(), before);
}

TEST(YCursor, ShowingBuildsTheSystemCursorOnceAndReleaseDropsIt)
{
    int before = YGdi::CountObjects();
    auto cursor = CursorOf({RGB(1, 2, 3)});
    YGdiLogScope log;
    YWin32Cursor* first = YGetWin32Cursor(*cursor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(YGetWin32Cursor(*cursor), first);
    EXPECT_EQ(CallsNamed(log.Take(), "CreateIconIndirect").size(), 1u);
    EXPECT_GE(cursor->GetTaggedSlots().Find(YCursor::kWin32CursorTag), 0);

    YGdiHandle handle = first->GetHandle();
    cursor->Release();
    std::vector<YGdiCall> destroyed = CallsNamed(log.Take(), "DestroyCursor");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].args[0], HandleValue(handle));
    EXPECT_EQ(cursor->GetImage(), nullptr);
    EXPECT_EQ(cursor->GetTaggedSlots().Find(YCursor::kWin32CursorTag), -1);

    // A new image drops the cursor made from the old one as well.
    cursor->SetImage(std::make_unique<YBitmap>(1, 1, false));
    YGetWin32Cursor(*cursor);
    cursor->SetImage(std::make_unique<YBitmap>(2, 2, false));
    EXPECT_EQ(CallsNamed(log.Take(), "DestroyCursor").size(), 1u);
    cursor.reset();
    EXPECT_EQ(YGdi::CountObjects(), before);
}

TEST(YBitmap, LoadFromIconTakesTransparencyFromTheMask)
{
    // 30 pixels wide: the mask's rows are read 32 bytes apart.
    const int width = 30;
    std::vector<uint32_t> colors(2 * width, 0x00102030);  // no alpha anywhere
    std::vector<uint8_t> mask(2 * width, 0);
    mask[0] = 1;             // (0, 0)
    mask[width + 29] = 1;    // (29, 1)
    mask[width + 0] = 255;   // (0, 1)
    YGdiHandle icon = MakeIcon(width, 2, colors, mask);
    int before = YGdi::CountObjects();

    YGdiLogScope log;
    YBitmap b;
    ASSERT_TRUE(b.LoadFromIcon(icon));
    ASSERT_EQ(b.GetWidth(), width);
    ASSERT_EQ(b.GetHeight(), 2);
    EXPECT_TRUE(b.GetClipRect().IsEmpty());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            bool masked = mask[size_t(y * width + x)] != 0;
            EXPECT_EQ(b.GetColor(x, y), RGB(0x10, 0x20, 0x30, masked ? 0 : 255)) << x << ", " << y;
        }
    // The two bitmaps of the icon's information are deleted once each.
    EXPECT_EQ(CallsNamed(log.Take(), "DeleteObject").size(), 2u);
    EXPECT_EQ(YGdi::CountObjects(), before);

    // A colour bitmap with alpha keeps it where the mask is clear.
    YGdiHandle withAlpha = MakeIcon(2, 1, {0x40102030, 0xFF102030}, {0, 1});
    ASSERT_TRUE(b.LoadFromIcon(withAlpha));
    EXPECT_EQ(b.GetColor(0, 0), RGB(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(b.GetColor(1, 0), RGB(0x10, 0x20, 0x30, 0));
    YGdi::DestroyIcon(withAlpha);
    YGdi::DestroyIcon(icon);
}

TEST(YBitmap, LoadFromIconFailsWithoutAColourBitmap)
{
    YGdiHandle monochrome = MakeIcon(2, 2, {}, {0, 1, 1, 0});
    int before = YGdi::CountObjects();
    YBitmap b(3, 3, true);
    EXPECT_FALSE(b.LoadFromIcon(monochrome));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(b.LoadFromIcon(YGdiHandle::None));
    EXPECT_EQ(YGdi::CountObjects(), before);  // the mask was deleted
    YGdi::DestroyIcon(monochrome);
}
