// Every drawing primitive, at random coordinates (huge ones and reversed rectangles included) and
// with every colour operation, into a bitmap whose pixels outside a random clip rectangle are
// sentinels: no sentinel may change. Each primitive joins the table when it is built.
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YBitmapRaster.h"
#include "tests/drawer/YDrawerTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

class Scene {
public:
    explicit Scene(uint32_t seed) : random(seed) {}

    std::mt19937 random;

    int32_t Between(int32_t low, int32_t high)
    {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    }
    // Mostly near the bitmap, sometimes far outside it.
    int32_t Coordinate()
    {
        switch (Between(0, 5)) {
        case 0: return 1 << 30;
        case 1: return -(1 << 30);
        case 2: return Between(-(1 << 30), 1 << 30);
        default: return Between(-20, kWidth + 20);
        }
    }
    float Position() { return Between(0, 3) ? float(Between(-10, 50)) / 4 : float(Coordinate()); }
    YColor Colour()
    {
        return {uint8_t(Between(0, 255)), uint8_t(Between(0, 255)), uint8_t(Between(0, 255)),
                uint8_t(Between(0, 255))};
    }
    // 0 to 17: None, the 16 operations and one beyond.
    YColorOp Operation() { return YColorOp(Between(0, 17)); }
    YRect Clip()
    {
        int32_t left = Between(0, kWidth - 1), top = Between(0, kHeight - 1);
        return {left, top, Between(left - 1, kWidth - 1), Between(top - 1, kHeight - 1)};
    }
};

struct Primitive {
    const char* name;
    std::function<void(Scene&, YDrawerToYBitmap&, YBitmap& source)> draw;
};

const Primitive kPrimitives[] = {
    {"SetPixel",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.SetPixel({s.Coordinate(), s.Coordinate()}, s.Colour());
     }},
    {"SetPixel through a child area",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         YDrawer child(&d, s.Coordinate(), s.Between(-5, 5));
         child.SetPixel({s.Coordinate(), s.Coordinate()}, s.Colour());
     }},
    {"YBitmap::StretchBlt",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         YDispatchColorOp(s.Operation(), {0, 0, 0, uint8_t(s.Between(0, 255))}, [&](auto op) {
             d.GetTarget()->StretchBlt(s.Coordinate(), s.Coordinate(), s.Coordinate(),
                                       s.Coordinate(), source, s.Position(), s.Position(),
                                       s.Position(), s.Position(), op);
         });
     }},
};

} // namespace

TEST(YDrawerProperty, NothingIsDrawnOutsideTheClipRectangle)
{
    for (const Primitive& primitive : kPrimitives) {
        Scene scene(2024);
        YBitmap source = MakeBitmap(7, 5, [](int x, int y) { return RGB(x * 30, y * 50, 9, 200); });
        for (int round = 0; round < 300; ++round) {
            YRect clip = scene.Clip();
            YBitmap bitmap = SentinelBitmap(kWidth, kHeight, clip);
            YDrawerToYBitmap drawer(&bitmap);
            for (int call = 0; call < 10; ++call)
                primitive.draw(scene, drawer, source);
            ASSERT_EQ(ChangedSentinels(bitmap, clip), 0)
                << primitive.name << ", round " << round << ", clip " << clip.left << ' '
                << clip.top << ' ' << clip.right << ' ' << clip.bottom;
            ASSERT_EQ(bitmap.GetClipRect(), clip) << primitive.name;
        }
    }
}
