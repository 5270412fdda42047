/*
 * Checks the life cycle of YBitmap: making, copying, resizing, taking over and freeing a bitmap,
 * and changing its pixels or palette. The tests keep three kinds apart: plain 32-bit pixels,
 * direct pixels that lie in a system bitmap, and paletted bitmaps with a byte index per pixel.
 * MakePaletted gives each pixel a predictable index into TestPalette, so expected colours follow
 * from the coordinates. ExpectEmpty checks the state after a refused size, a Free or a TakeOver,
 * and Counted records destructions to show who owns an object.
 */
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "tests/graphics/YGraphicsTestSupport.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <array>
#include <climits>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Right and bottom are inclusive, so a full clip rectangle is {0, 0, width - 1, height - 1}; with
// both sides 0 that gives {0, 0, -1, -1}.
const YRect kEmptyRect{0, 0, -1, -1};

void ExpectEmpty(const YBitmap& b)
{
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.GetHeight(), 0);
    EXPECT_FALSE(b.IsPaletted());
    EXPECT_EQ(b.GetPixels(), nullptr);
    EXPECT_EQ(b.GetSysBitmap(), nullptr);
    EXPECT_EQ(b.GetAlphaSysBitmap(), nullptr);
    EXPECT_EQ(b.GetClipRect(), kEmptyRect);
}

// Entry i is {i, 255 - i, i / 2, 255 - i / 4}: no two entries alike.
std::array<YColor, 256> TestPalette()
{
    std::array<YColor, 256> palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), uint8_t(255 - i / 4)};
    return palette;
}

// A paletted width x height bitmap whose pixel (x, y) has index 10 * y + x.
void MakePaletted(YBitmap& b, int width, int height)
{
    // This array ends with the function, while tests read the palette afterwards, so they count on
    // the bitmap holding its own copy of the 256 entries.
    auto palette = TestPalette();
    b.CreatePaletted({width, height}, palette.data());
    // Index rows are packed, with no padding after width bytes. Indices stay distinct while width
    // is at most 10; 3 x 5 ends at 10 * 4 + 2 = 42.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.GetIndices()[y * width + x] = uint8_t(10 * y + x);
}

// Counts its own destructions, for the tagged slots.
struct Counted : YObject {
    explicit Counted(int& deaths) : deaths(deaths) {}
    ~Counted() override { ++deaths; }
    int& deaths;
};

constexpr uint32_t kTag = 'T' | 'E' << 8 | 'S' << 16 | 'T' << 24;

} // namespace

TEST(YBitmap, CreateWithoutAPositiveSideLeavesItEmpty)
{
    for (YSize size : {YSize{0, 5}, YSize{5, 0}, YSize{-1, 5}, YSize{5, -3}, YSize{0, 0}}) {
        for (bool paletted : {false, true}) {
            YBitmap b;
            if (paletted)
                MakePaletted(b, 4, 4);
            else
                b.Create({10, 10}, true);
            // The bitmap already holds 4 x 4 indices or 10 x 10 direct pixels here, and a size
            // without area must drop them.
            b.Create(size, true);
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
            ExpectEmpty(b);
        }
    }
}

TEST(YBitmap, CreateAtTheCurrentSizeKeepsPixelsAndClip)
{
    YBitmap b(4, 3, false);
    b.GetPixels()[5] = RGB(1, 2, 3);
    b.SetClipRect({1, 1, 2, 2});
    YColor* pixels = b.GetPixels();
    b.Create({4, 3}, true);  // a different access does not count
    EXPECT_EQ(b.GetPixels(), pixels);
    EXPECT_EQ(b.GetPixels()[5], RGB(1, 2, 3));
    EXPECT_EQ(b.GetClipRect(), (YRect{1, 1, 2, 2}));
    // The bitmap was made without direct access and stays so, although true was asked for; a
    // caller can't count on Create to add a system bitmap at an unchanged size.
    EXPECT_EQ(b.GetSysBitmap(), nullptr);

    // A paletted bitmap of the same size is made anew as a 32-bit one.
    YBitmap p;
    MakePaletted(p, 4, 3);
    p.Create({4, 3}, false);
    EXPECT_FALSE(p.IsPaletted());
    ASSERT_NE(p.GetPixels(), nullptr);
    // Pixel 11 is the last of 12. The old indices took one byte per pixel, while 32-bit pixels
    // need 48 bytes, so matching width and height isn't enough to reuse the memory.
    EXPECT_EQ(p.GetPixels()[11], YColor{});
}

TEST(YBitmap, NewPixelsAreZeroAndDirectOnesLiveInTheSystemBitmap)
{
    for (bool direct : {false, true}) {
        YBitmap b(3, 2, direct);
        ASSERT_NE(b.GetPixels(), nullptr);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(b.GetPixels()[i], YColor{}) << i;
        EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 2, 1}));
        if (!direct) {
            EXPECT_EQ(b.GetSysBitmap(), nullptr);
            continue;
        }
        YSysBitmap* sys = b.GetSysBitmap();
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(static_cast<void*>(sys->GetBits()), static_cast<void*>(b.GetPixels()));
        EXPECT_EQ(sys->GetWidth(), 3);
        EXPECT_EQ(sys->GetHeight(), 2);
        EXPECT_EQ(SysBitmapData(*sys).widthBytes, 12);
        EXPECT_EQ(sys->GetClipRect(), (YRect{0, 0, 2, 1}));
    }
}

// Sizes from image files: products that overflow 32 bits, or 2^30 pixels and more, must be
// refused before anything is allocated, never wrap to a small buffer.
TEST(YBitmap, HugeSizesAreRefused)
{
    // 65536 * 65536 wraps to 0 in 32 bits, 65536 * 65537 to 65536, and 46341 * 46341 = 2147488281
    // is just past INT_MAX. The sizes with 2^30 pixels fit as a count, but at 4 bytes each they
    // need 2^32 bytes, which wraps to 0 as well.
    const YSize sizes[] = {{65536, 65536}, {65536, 65537}, {32768, 32768}, {46341, 46341},
                           {INT_MAX, INT_MAX}, {1 << 30, 1}, {1, 1 << 30}};
    for (YSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        YBitmap plain(2, 2, false);
        EXPECT_YEXCEPTION(plain.Create(size, false), u"Out of memory.", 0) << "plain bitmap";
        ExpectEmpty(plain);

        auto palette = TestPalette();
        for (bool paletted : {false, true}) {
            YBitmap direct(2, 2, true);
            const auto create = [&] {
                if (paletted)
                    direct.CreatePaletted(size, palette.data());
                else
                    direct.Create(size, true);
            };
            EXPECT_YEXCEPTION(create(), u"Could not create system bitmap with direct access.", 0)
                << (paletted ? "paletted" : "direct") << " bitmap";
            ExpectEmpty(direct);
        }

        // A failed resize leaves the bitmap as it was.
        YBitmap resized(2, 2, false);
        resized.GetPixels()[3] = RGB(9, 8, 7);
        // Resize differs from Create here: when it throws, the old size and pixels remain, so a
        // caller may catch the exception and go on with the picture.
        EXPECT_THROW(resized.Resize(size), YException);
        EXPECT_EQ(resized.GetWidth(), 2);
        EXPECT_EQ(resized.GetPixels()[3], RGB(9, 8, 7));
    }
}

TEST(YBitmap, PalettedCopyIsIndependent)
{
    auto source = std::make_unique<YBitmap>();
    MakePaletted(*source, 5, 3);  // an odd width: rows are exactly 5 bytes
    source->SetClipRect({1, 1, 2, 2});
    YBitmap copy(*source);
    YBitmap copyOfCopy;
    copyOfCopy.CopyFrom(copy);
    // The source goes before any check, so a copy that still shared its indices or palette would
    // read freed memory below.
    source.reset();

    for (const YBitmap* b : {&copy, &copyOfCopy}) {
        ASSERT_TRUE(b->IsPaletted());
        EXPECT_EQ(b->GetWidth(), 5);
        EXPECT_EQ(b->GetHeight(), 3);
        EXPECT_EQ(b->GetSysBitmap(), nullptr);  // a copy is never direct
        EXPECT_EQ(b->GetClipRect(), (YRect{0, 0, 4, 2}));
        auto palette = TestPalette();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(b->GetColor(x, y), palette[10 * y + x]) << x << ", " << y;
    }
    copy.GetIndices()[0] = 99;
    EXPECT_EQ(copyOfCopy.GetIndices()[0], 0);
}

TEST(YBitmap, CopyOfADirectBitmapIsPlain)
{
    YBitmap direct(3, 3, true);
    direct.Fill(RGB(1, 2, 3, 4));
    YBitmap copy(direct);
    EXPECT_EQ(copy.GetSysBitmap(), nullptr);
    EXPECT_NE(copy.GetPixels(), direct.GetPixels());
    EXPECT_EQ(copy.GetColor(2, 2), RGB(1, 2, 3, 4));

    // Copying into a bitmap that holds something releases it first.
    YBitmap target;
    MakePaletted(target, 2, 2);
    target.CopyFrom(direct);
    EXPECT_FALSE(target.IsPaletted());
    EXPECT_EQ(target.GetColor(1, 1), RGB(1, 2, 3, 4));
}

TEST(YBitmap, CreatePalettedAtTheCurrentSizeKeepsThePalette)
{
    YBitmap b;
    MakePaletted(b, 3, 2);
    uint8_t* indices = b.GetIndices();
    // An all-zero palette makes a replacement visible: entry 7 would turn from {7, 248, 3, 254}
    // into zeros. At an unchanged size, new colours have to be written through GetPalette instead.
    std::array<YColor, 256> other{};
    b.CreatePaletted({3, 2}, other.data());
    EXPECT_EQ(b.GetIndices(), indices);
    EXPECT_EQ(b.GetPalette()[7], TestPalette()[7]);
    // The index bytes of a made paletted bitmap are its system bitmap's.
    EXPECT_EQ(b.GetSysBitmap()->GetBits(), indices);
    EXPECT_EQ(SysBitmapData(*b.GetSysBitmap()).bitsPerPixel, 8);
}

TEST(YBitmap, SetClipRectClampsIntoTheBitmap)
{
    // Left and top are only raised to 0, and right and bottom only lowered to 9. So {12, 0, 20, 9}
    // becomes {12, 0, 9, 9}: left stays 12, past right, and the rectangle is empty rather than
    // moved inside.
    struct Case { YRect given, expected; };
    for (const Case& c : {
             Case{{-5, -5, 1000, 1000}, {0, 0, 9, 9}},
             Case{{6, 6, 2, 2}, {6, 6, 2, 2}},  // kept, and empty
             Case{{2, 3, 4, 5}, {2, 3, 4, 5}},
             Case{{-3, 4, 5, 20}, {0, 4, 5, 9}},
             Case{{12, 0, 20, 9}, {12, 0, 9, 9}},
         }) {
        YBitmap b(10, 10, true);
        b.SetClipRect(c.given);
        EXPECT_EQ(b.GetClipRect(), c.expected);
        EXPECT_EQ(b.GetClipRect().IsEmpty(), c.expected.IsEmpty());
        // The system bitmap gets the rectangle as it was given.
        EXPECT_EQ(b.GetSysBitmap()->GetClipRect(), c.given);
        b.ResetClipRect();
        EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 9, 9}));
        EXPECT_EQ(b.GetSysBitmap()->GetClipRect(), (YRect{0, 0, 9, 9}));
    }
    YBitmap empty;
    empty.SetClipRect({-5, -5, 1000, 1000});
    EXPECT_TRUE(empty.GetClipRect().IsEmpty());
}

TEST(YBitmap, FlipVerticalSwapsRowsAndKeepsAMiddleRow)
{
    // Height 1 has nothing to swap, and 3 and 5 leave a middle row in place. For height 5, row 0
    // gets row 4, so the paletted pixel (2, 0) goes from index 2 to 42.
    for (int height : {1, 2, 3, 5}) {
        YBitmap b = MakeBitmap(2, height, [](int x, int y) { return RGB(x, y, 7); });
        YBitmap p;
        MakePaletted(p, 3, height);
        b.FlipVertical();
        p.FlipVertical();
        for (int y = 0; y < height; ++y) {
            EXPECT_EQ(b.GetColor(1, y), RGB(1, height - 1 - y, 7)) << height << ": " << y;
            EXPECT_EQ(p.GetIndices()[y * 3 + 2], 10 * (height - 1 - y) + 2) << height << ": " << y;
        }
    }
}

TEST(YBitmap, InvertSetAlphaAndFill)
{
    YBitmap b = MakeBitmap(2, 1, [](int x, int) { return RGB(10 + x, 20, 30, 40); });
    b.Invert();
    EXPECT_EQ(b.GetColor(0, 0), RGB(245, 235, 225, 40));
    EXPECT_EQ(b.GetColor(1, 0), RGB(244, 235, 225, 40));
    b.SetAlpha(7);
    EXPECT_EQ(b.GetColor(1, 0), RGB(244, 235, 225, 7));
    b.Fill(RGB(1, 2, 3, 4));
    EXPECT_EQ(b.GetColor(0, 0), RGB(1, 2, 3, 4));
    EXPECT_EQ(b.GetColor(1, 0), RGB(1, 2, 3, 4));
}

TEST(YBitmap, PalettedBitmapsChangeOnlyTheirPalette)
{
    YBitmap p;
    MakePaletted(p, 3, 2);
    auto palette = TestPalette();
    p.Invert();
    EXPECT_EQ(p.GetPalette()[12], (YColor{243, 12, 249, palette[12].A}));
    p.SetAlpha(9);
    EXPECT_EQ(p.GetPalette()[200].A, 9);
    p.Fill(RGB(5, 6, 7, 8));
    // No pixel uses entry 255, so this shows that Fill reaches beyond the entries in use. The
    // untouched indices then all lead to the same colour.
    EXPECT_EQ(p.GetPalette()[255], RGB(5, 6, 7, 8));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.GetIndices()[i], 10 * (i / 3) + i % 3);
}

TEST(YBitmap, PremultipliedCopyKeepsTheLossyValues)
{
    // The expected values are channel * alpha / 256, rounded down: 255 * 255 gives 254, 255 * 128
    // gives 127 and 1 * 255 gives 0. Dividing by 255 would keep opaque pixels and fail these
    // cases.
    struct Case { YColor pixel, expected; };
    const Case cases[] = {
        {RGB(255, 255, 255, 255), RGB(254, 254, 254, 255)},  // opaque white is not kept
        {RGB(200, 100, 50, 0), RGB(0, 0, 0, 0)},
        {RGB(255, 0, 128, 128), RGB(127, 0, 64, 128)},
        {RGB(1, 2, 3, 255), RGB(0, 1, 2, 255)},
    };
    YBitmap b = MakeBitmap(4, 1, [&](int x, int) { return cases[x].pixel; });
    YSysBitmap* alpha = b.CreateAlphaSysBitmap();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha, b.GetAlphaSysBitmap());
    auto* premultiplied = reinterpret_cast<const YColor*>(alpha->GetBits());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(premultiplied[i], cases[i].expected) << i;

    // A paletted bitmap premultiplies the palette entry of each pixel.
    YBitmap p;
    MakePaletted(p, 2, 2);
    p.GetPalette()[11] = RGB(255, 255, 255, 255);
    premultiplied = reinterpret_cast<const YColor*>(p.CreateAlphaSysBitmap()->GetBits());
    EXPECT_EQ(premultiplied[3], RGB(254, 254, 254, 255));
    EXPECT_EQ(SysBitmapData(*p.GetAlphaSysBitmap()).bitsPerPixel, 32);
}

TEST(YBitmap, ChangesDropTheAlphaSystemBitmap)
{
    YBitmap b(2, 2, true);
    b.CreateAlphaSysBitmap();
    // The premultiplied pixels are a snapshot, so a change to the source must discard them; a
    // pointer from an earlier CreateAlphaSysBitmap can't be used after this.
    b.Fill(RGB(1, 1, 1));
    EXPECT_EQ(b.GetAlphaSysBitmap(), nullptr);
    b.CreateAlphaSysBitmap();
    b.ReleaseAlphaSysBitmap();
    EXPECT_EQ(b.GetAlphaSysBitmap(), nullptr);

    YBitmap empty;
    // An empty bitmap throws here, whereas CreateSysBitmap returns null for one, so callers need a
    // different check for each.
    EXPECT_YEXCEPTION(empty.CreateAlphaSysBitmap(), u"Could not create system bitmap with alpha.",
                      0)
        << "alpha system bitmap of an empty bitmap";
    EXPECT_EQ(empty.GetAlphaSysBitmap(), nullptr);
}

TEST(YBitmap, SysBitmapOfAPlainBitmapIsACopy)
{
    YBitmap b = MakeBitmap(3, 2, [](int x, int y) { return RGB(x, y, 1); });
    YSysBitmap* sys = b.CreateSysBitmap();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys, b.GetSysBitmap());
    EXPECT_NE(static_cast<void*>(sys->GetBits()), static_cast<void*>(b.GetPixels()));
    EXPECT_EQ(reinterpret_cast<const YColor*>(sys->GetBits())[5], RGB(2, 1, 1));
    b.Fill(RGB(9, 9, 9));  // the copy does not follow
    // Unlike the alpha version, this copy survives Fill, so the pointer is still valid but its
    // contents are out of date.
    EXPECT_EQ(reinterpret_cast<const YColor*>(sys->GetBits())[5], RGB(2, 1, 1));
    // Asking again replaces the copy; Free releases it and the pixels (the leak check sees both).
    EXPECT_EQ(reinterpret_cast<const YColor*>(b.CreateSysBitmap()->GetBits())[5], RGB(9, 9, 9));
    b.Free();
    ExpectEmpty(b);

    // A direct bitmap's own system bitmap holds its pixels and is kept.
    YBitmap direct(2, 2, true);
    YSysBitmap* own = direct.GetSysBitmap();
    EXPECT_EQ(direct.CreateSysBitmap(), own);
    EXPECT_EQ(static_cast<void*>(own->GetBits()), static_cast<void*>(direct.GetPixels()));

    // A paletted copy gets an 8-bit system bitmap with its palette and index rows.
    YBitmap made;
    MakePaletted(made, 3, 2);
    YBitmap copy(made);
    YSysBitmap* sys8 = copy.CreateSysBitmap();
    ASSERT_NE(sys8, nullptr);
    EXPECT_EQ(SysBitmapData(*sys8).bitsPerPixel, 8);
    // Byte 4 is (1, 1) only if system rows are 3 bytes apart, giving 10 + 1 = 11; with rows padded
    // to 4 it would be (0, 1), index 10.
    EXPECT_EQ(sys8->GetBits()[4], 11);
    EXPECT_EQ(SysBitmapPalette(*sys8)[11], TestPalette()[11]);
    EXPECT_EQ(YBitmap().CreateSysBitmap(), nullptr);
}

TEST(YBitmap, TakeOverLeavesTheOtherEmpty)
{
    YBitmap a(3, 3, true);
    YColor* pixels = a.GetPixels();
    YBitmap b(1, 1, false);
    // The 1 x 1 pixels of b give way, and the buffer of a moves across without copying, as the
    // equal pointer shows. The system bitmap has to move too, because it holds those pixels.
    b.TakeOver(a);
    EXPECT_EQ(b.GetPixels(), pixels);
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_NE(b.GetSysBitmap(), nullptr);
    EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 2, 2}));
    ExpectEmpty(a);
    a.InitEmpty();  // the caller's own emptying is harmless
    ExpectEmpty(a);
}

TEST(YBitmap, ResizeKeepsTaggedSlotsAndBecomesDirect)
{
    int deaths = 0;
    {
        YBitmap b(4, 4, false);
        b.GetTaggedSlots().Insert(kTag, YObjectSlot::kOwned, new Counted(deaths));
        YColor* pixels = b.GetPixels();
        // The same size changes nothing, so the bitmap stays plain; only the real change below
        // makes it direct and resets the clip.
        b.Resize({4, 4});
        EXPECT_EQ(b.GetPixels(), pixels);
        EXPECT_EQ(b.GetSysBitmap(), nullptr);

        b.SetClipRect({1, 1, 2, 2});
        b.Resize({6, 2});
        EXPECT_EQ(b.GetWidth(), 6);
        EXPECT_EQ(b.GetHeight(), 2);
        ASSERT_NE(b.GetSysBitmap(), nullptr);
        EXPECT_EQ(static_cast<void*>(b.GetSysBitmap()->GetBits()),
                  static_cast<void*>(b.GetPixels()));
        EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 5, 1}));
        EXPECT_NE(b.GetTaggedSlots().Find(kTag), -1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);  // the bitmap deleted the object it owned
}

TEST(YBitmap, DestroyingDeletesOnlyOwnedSlotObjects)
{
    int deaths = 0;
    // Declared outside the inner block so that it's still alive when the count is compared.
    // Deleting it through its slot would free a stack object and raise the count to 2.
    Counted borrowed(deaths);
    {
        YBitmap b;
        b.GetTaggedSlots().Insert(kTag, YObjectSlot::kOwned, new Counted(deaths));
        b.GetTaggedSlots().Insert(kTag + 1, YObjectSlot::kBorrowed, &borrowed);
    }
    EXPECT_EQ(deaths, 1);
}
