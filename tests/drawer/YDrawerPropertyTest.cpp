// Every drawing primitive, at random coordinates (huge ones and reversed rectangles included) and
// with every colour operation, into a bitmap whose pixels outside a random clip rectangle are
// sentinels: no sentinel may change. Each primitive joins the table when it is built.
#include "core/YList.h"
#include "drawer/YBitmapBlit.h"
#include "drawer/YBitmapFill.h"
#include "drawer/YBitmapLines.h"
#include "drawer/YBitmapMask.h"
#include "drawer/YBitmapStretch.h"
#include "drawer/YCheckerPixelOp.h"
#include "drawer/YColorOpDispatch.h"
#include "drawer/YDrawerToYBitmap.h"
#include "graphics/YBitmapRaster.h"
#include "tests/drawer/YDrawerTestSupport.h"
#include "tests/drawer/YFakeFont.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

// Throws random calls at one drawing routine after another and looks for damage outside the clip
// rectangle. Scene supplies the random numbers, and the helpers after it turn them into extreme
// coordinates, point lists and texts, or hand out a mask and a font that are built once and
// shared. Each table entry draws its own arguments from the Scene and makes its calls on the
// drawer or directly on its target bitmap. The test at the end gives each round a fresh bitmap and
// drawer, and checks the sentinels and the clip rectangle after ten calls.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

class Scene {
public:
    explicit Scene(uint32_t seed) : random(seed) {}

    std::mt19937 random;

    // Both ends can be drawn, and low must not exceed high, which the distribution requires. The
    // distribution is built anew for each call, so the generator is the only state carried on.
    int32_t Between(int32_t low, int32_t high)
    {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    }
    // Mostly near the bitmap, sometimes far outside it.
    int32_t Coordinate()
    {
        // Half the draws, 3 to 5, take the range -20 to 60, for rows as well as columns. The far
        // values make spans overflow: from -2^30 to 2^30 is 2^31, one more than int32_t holds.
        switch (Between(0, 5)) {
        case 0: return 1 << 30;
        case 1: return -(1 << 30);
        case 2: return Between(-(1 << 30), 1 << 30);
        default: return Between(-20, kWidth + 20);
        }
    }
    // Three draws in four give quarter steps from -2.5 to 12.5, around the edges of the small
    // source bitmaps; the fourth takes a whole coordinate, which may be huge.
    float Position() { return Between(0, 3) ? float(Between(-10, 50)) / 4 : float(Coordinate()); }
    YColor Colour()
    {
        // Members of a brace list are evaluated from left to right, so red, green, blue and alpha
        // take their draws in a fixed order.
        return {uint8_t(Between(0, 255)), uint8_t(Between(0, 255)), uint8_t(Between(0, 255)),
                uint8_t(Between(0, 255))};
    }
    // 0 to 17: None, the 16 operations and one beyond.
    YColorOp Operation() { return YColorOp(Between(0, 17)); }
    YRect Clip()
    {
        // Right and bottom may lie one before left and top, which makes the rectangle empty: with
        // left 0, right can be -1. Then no pixel at all may change.
        int32_t left = Between(0, kWidth - 1), top = Between(0, kHeight - 1);
        return {left, top, Between(left - 1, kWidth - 1), Between(top - 1, kHeight - 1)};
    }
};

// A coordinate that is sometimes the very end of the 32-bit range.
int32_t Edge(Scene& s)
{
    // A quarter of the draws are the two extremes, where adding 1 to INT32_MAX or negating
    // INT32_MIN no longer fits 32 bits.
    switch (s.Between(0, 7)) {
    case 0: return INT32_MAX;
    case 1: return INT32_MIN;
    default: return s.Coordinate();
    }
}

// A double coordinate: mostly near the bitmap, sometimes huge or not a number.
double Real(Scene& s)
{
    // A tenth of the draws are not a number and a tenth are 1e300 or minus infinity; none of these
    // may be converted to an integer before it is limited. The rest add up to 0.99 to a Position.
    switch (s.Between(0, 9)) {
    case 0: return std::nan("");
    case 1: return s.Between(0, 1) ? 1e300 : -std::numeric_limits<double>::infinity();
    default: return double(s.Position()) + s.Between(0, 99) / 100.0;
    }
}

// Gives 0 to 6 points, so empty lists, single points and pairs that enclose no area occur as well.
YPointList RandomPoints(Scene& s)
{
    YPointList points;
    for (int i = s.Between(0, 6); i > 0; --i)
        points.Add({Edge(s), Edge(s)});
    return points;
}

// A 9 x 7 mask of mixed coverage: [0] without its span list, [1] with it.
const YAlphaMask& TestMask(bool spans)
{
    // The variable below exists only to run its initialiser once, on the first call; later calls
    // return the finished masks.
    static YAlphaMask masks[2];
    [[maybe_unused]] static const bool made = [] {
        for (YAlphaMask& mask : masks) {
            mask.Create(9, 7);
            // Every third pixel of a row is empty, which breaks the row into short runs: row 0 has
            // gaps at x = 0, 3 and 6. The largest coverage is 8 * 28 + 6 = 230, so the cast loses
            // nothing.
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    mask.SetCoverage(x, y, uint8_t((x + 2 * y) % 3 ? x * 28 + y : 0));
        }
        // Comes after the loop that fills both masks, so that the spans are built from the
        // finished coverage.
        masks[1].BuildSpans();
        return true;
    }();
    return masks[spans];
}

// A font taller than 10 pixels (so shadows are drawn) whose masks reach left of and above the
// pen, and whose 'W' is 2^29 pixels wide, so that lines run past the ends of the 32-bit range.
FakeFont& TestFont()
{
    // One font serves all calls. Four 'W' in a line already advance by 4 * 2^29 = 2^31, past
    // INT32_MAX.
    static FakeFont font(12, 9);
    [[maybe_unused]] static const bool made = [] {
        font.maskWidth = 5;
        font.maskHeight = 7;
        font.left = -2;
        font.top = -1;
        font.SetAdvance('W', 1 << 29);
        return true;
    }();
    return font;
}

// Up to 30 characters of words, blanks, line feeds and control characters.
YString RandomText(Scene& s)
{
    // The array holds 7 characters and the closing zero, so sizeof is 8 and the highest index
    // drawn below is 6: the zero itself is never picked.
    static const char kCharacters[] = "abW \t\n\1";
    std::string text(size_t(s.Between(0, 30)), ' ');
    for (char& c : text)
        c = kCharacters[s.Between(0, int32_t(sizeof kCharacters) - 2)];
    return YString::FromBytes(text.c_str(), int(text.size()));
}

// The callback takes its random arguments from the Scene; the source bitmap is shared by all
// rounds of the entry.
struct PropertyPrimitive {
    const char* name;
    std::function<void(Scene&, YDrawerToYBitmap&, YBitmap& source)> draw;
};

// C++ leaves the order in which function arguments are evaluated open, so another compiler may
// hand the same draws to other parameters. The entries can therefore be tested for what must hold
// with any values, not for particular pixels.
const PropertyPrimitive kPropertyPrimitives[] = {
    {"SetPixel",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.SetPixel({s.Coordinate(), s.Coordinate()}, s.Colour());
     }},
    {"SetPixel through a child area",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // Offset and position can both be 2^30, and their sum 2^31 doesn't fit int32_t.
         YDrawer child(&d, s.Coordinate(), s.Between(-5, 5));
         child.SetPixel({s.Coordinate(), s.Coordinate()}, s.Colour());
     }},
    {"YBitmap::StretchBlt",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         // The generic lambda receives the operation as an object and is compiled for each type it
         // can have. The arguments are drawn inside it, when it is called.
         YDispatchColorOp(s.Operation(), {0, 0, 0, uint8_t(s.Between(0, 255))}, [&](auto op) {
             d.GetTarget()->StretchBlt(s.Coordinate(), s.Coordinate(), s.Coordinate(),
                                       s.Coordinate(), source, s.Position(), s.Position(),
                                       s.Position(), s.Position(), op);
         });
     }},
    {"LineTo",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // Three lines in four start where the pen of this drawer stands, which the earlier calls
         // of the round have an influence on.
         if (s.Between(0, 3) == 0)
             d.MoveTo({Edge(s), Edge(s)});
         d.LineTo({Edge(s), Edge(s)}, s.Colour(), s.Operation());
     }},
    {"YBitmap::LineAA with the checker operator",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.GetTarget()->LineAA(Edge(s), Edge(s), Edge(s), Edge(s),
                               YCheckerPixelOp{s.Colour(), s.Colour()});
     }},
    {"LineToD",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         if (s.Between(0, 3) == 0)
             d.MoveToD({Real(s), Real(s)});
         d.LineToD({Real(s), Real(s)}, s.Colour(), s.Operation());
     }},
    {"PolyLine",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.PolyLine(RandomPoints(s), s.Colour(), s.Operation());
     }},
    {"Circle",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // The radius comes from Edge as well, so it can be zero, negative or so large that
         // doubling it overflows.
         d.Circle(Edge(s), Edge(s), Edge(s), s.Colour(), s.Operation());
     }},
    {"FillCircle",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.FillCircle(Edge(s), Edge(s), Edge(s), s.Colour(), s.Operation());
     }},
    {"RoundRectangle",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.RoundRectangle(Edge(s), Edge(s), Edge(s), Edge(s),
                          Edge(s), s.Colour(), s.Operation());
     }},
    {"FillRoundRectangle",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.FillRoundRectangle(Edge(s), Edge(s), Edge(s), Edge(s),
                              Edge(s), s.Colour(), s.Operation());
     }},
    {"FillPolygon",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.FillPolygon(RandomPoints(s), s.Colour(), s.Operation());
     }},
    {"FillRectangle",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.FillRectangle(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(),
                         s.Colour(), s.Operation());
     }},
    {"YBitmap::FillSolid",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.GetTarget()->FillSolid(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(),
                                  s.Colour());
     }},
    {"Rectangle",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         d.Rectangle(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Colour(),
                     s.Operation());
     }},
    {"YBitmap::HorizontalLine and VerticalLine",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         YDispatchColorOp(s.Operation(), s.Colour(), [&](auto op) {
             d.GetTarget()->HorizontalLine(s.Coordinate(), s.Coordinate(), s.Coordinate(), op);
             d.GetTarget()->VerticalLine(s.Coordinate(), s.Coordinate(), s.Coordinate(), op);
         });
     }},
    {"PatBlt",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         // The blend value runs from -300 to 300, beyond a byte at both ends, and the source
         // rectangle may lie far outside the 7 by 5 source.
         d.PatBlt(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(), &source,
                  s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(),
                  s.Between(-300, 300), s.Operation());
     }},
    {"YBitmap::PatBlt from any origin",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         // Here the source rectangle stays close to the bitmap and often straddles its borders,
         // while the last two arguments, the origin, can be huge.
         YDispatchColorOp(s.Operation(), s.Colour(), [&](auto op) {
             d.GetTarget()->PatBlt(s.Coordinate(), s.Coordinate(), s.Coordinate(),
                                   s.Coordinate(), source, s.Between(-3, 9), s.Between(-3, 7),
                                   s.Between(-3, 9), s.Between(-3, 7), op, s.Coordinate(),
                                   s.Coordinate());
         });
     }},
    {"BitBlt",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         d.BitBlt(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(), &source,
                  s.Coordinate(), s.Coordinate(), s.Between(-300, 300), s.Operation());
     }},
    {"BitBlt from a paletted source",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // A copy: paletted with its index bytes in its own block.
         static YBitmap source = [] {
             // Built on the first call and kept for all rounds. Entry 1 is the only palette colour
             // that isn't zero, and one index byte refers to it.
             YColor palette[256] = {};
             palette[1] = {1, 2, 3, 4};
             YBitmap b;
             b.CreatePaletted({9, 4}, palette);
             b.GetIndices()[5] = 1;
             return YBitmap(b);
         }();
         d.BitBlt(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(), &source,
                  s.Between(-12, 12), s.Between(-12, 12), 255, s.Operation());
         d.PatBlt(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(), &source,
                  s.Between(-12, 12), s.Between(-12, 12), s.Between(-12, 12),
                  s.Between(-12, 12), 255, s.Operation());
     }},
    {"DrawAlphaMask",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // Picks the mask with or without spans at random, as both forms must obey the clip
         // rectangle.
         d.DrawAlphaMask(s.Coordinate(), s.Coordinate(), s.Coordinate(), s.Coordinate(),
                         &TestMask(s.Between(0, 1)), s.Coordinate(), s.Coordinate(), s.Colour(),
                         s.Operation());
     }},
    {"StretchBlt, StretchBltH and StretchBltV",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         d.StretchBlt(Edge(s), Edge(s), Edge(s), Edge(s), &source, Edge(s), Edge(s), Edge(s),
                      Edge(s), s.Between(-300, 300), s.Operation());
         d.StretchBltH(Edge(s), Edge(s), Edge(s), Edge(s), &source, Edge(s), Edge(s), Edge(s),
                       Edge(s), s.Between(-300, 300), s.Operation());
         d.StretchBltV(Edge(s), Edge(s), Edge(s), Edge(s), &source, Edge(s), Edge(s), Edge(s),
                       Edge(s), s.Between(-300, 300), s.Operation());
     }},
    {"YBitmap::StretchBltH and StretchBltV at fractional positions",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         // Only the stretched direction gets fractional source positions: x for StretchBltH, y for
         // StretchBltV. The other direction takes whole numbers just around the source.
         YDispatchColorOp(s.Operation(), {0, 0, 0, uint8_t(s.Between(0, 255))}, [&](auto op) {
             d.GetTarget()->StretchBltH(Edge(s), Edge(s), Edge(s), Edge(s), source,
                                        s.Position(), s.Between(-3, 7), s.Position(),
                                        s.Between(-3, 7), op);
             d.GetTarget()->StretchBltV(Edge(s), Edge(s), Edge(s), Edge(s), source,
                                        s.Between(-3, 9), s.Position(), s.Between(-3, 9),
                                        s.Position(), op);
         });
     }},
    {"tiled and striped blits through a child area",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         // Small source rectangles over huge destinations: only the visible tiles are drawn.
         YDrawer child(&d, Edge(s), s.Between(-5, 5));
         // A loop over all tiles wouldn't end in reasonable time here: a tile one pixel wide can
         // meet a destination of billions of columns.
         child.PatBlt(Edge(s), Edge(s), Edge(s), Edge(s), &source,
                      s.Between(-3, 9), s.Between(-3, 7), s.Between(-3, 9), s.Between(-3, 7),
                      s.Between(0, 255), s.Operation());
         child.StretchBltH(Edge(s), Edge(s), Edge(s), Edge(s), &source, Edge(s),
                           s.Between(-3, 7), Edge(s), s.Between(-3, 7), s.Between(0, 255),
                           s.Operation());
         child.StretchBltV(Edge(s), Edge(s), Edge(s), Edge(s), &source, s.Between(-3, 9),
                           Edge(s), s.Between(-3, 9), Edge(s), s.Between(0, 255),
                           s.Operation());
     }},
    {"DrawBitmapFitted, DrawBitmapWithCorners",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         auto rect = [&] { return YRect{Edge(s), Edge(s), Edge(s), Edge(s)}; };
         YDrawer child(&d, s.Between(-5, 5), s.Between(-5, 5));
         // The conditional yields a reference to the base class and copies nothing, so d keeps its
         // own overrides when it is chosen.
         YDrawer& drawer = s.Between(0, 1) ? child : d;
         drawer.DrawBitmapFitted(rect(), &source, rect(), s.Between(0, 63), s.Between(0, 255),
                                 s.Operation());
         // Corner sizes from -2 to 6 include negative and empty corners, and pairs that together
         // are wider than the 7 columns of the source.
         drawer.DrawBitmapWithCorners(
             rect(), &source, rect(), {s.Between(-2, 6), s.Between(-2, 6)},
             YBitmapFill(s.Between(0, 3)), YBitmapFill(s.Between(0, 3)),
             YBitmapFill(s.Between(0, 3)), s.Between(0, 255), s.Operation());
     }},
    {"FillRectangleGradient, FillRectangleDoubleGradient, DrawSelectionRectangle",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // A style's colour for the selection.
         struct Styled : YDrawerToYBitmap {
             using YDrawerToYBitmap::YDrawerToYBitmap;
             // DrawSelectionRectangle takes a style colour instead of a YColor; the override below
             // answers with this opaque green whatever it is asked for. The drawer is a second one
             // on the same target, so the same sentinels guard it.
             YColor green{40, 200, 60, 255};
             YColor GetStdColor(YStdColor) override { return green; }
         } styled(d.GetTarget());
         styled.FillRectangleGradient(Edge(s), Edge(s), Edge(s), Edge(s), s.Colour(),
                                      s.Colour(), s.Between(0, 3), s.Operation());
         styled.FillRectangleDoubleGradient(Edge(s), Edge(s), Edge(s), Edge(s), s.Colour(),
                                            s.Colour(), s.Between(0, 3), s.Operation());
         styled.DrawSelectionRectangle(Edge(s), Edge(s), Edge(s), Edge(s), YStdColor::Green);
     }},
    {"PolyLineD",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         YList<YPointD> points;
         for (int i = s.Between(0, 5); i > 0; --i)
             points.Add({Real(s), Real(s)});
         d.PolyLineD(points, s.Colour(), s.Operation());
     }},
    {"YBitmap::BitBltScaledAlpha",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap& source) {
         d.GetTarget()->BitBltScaledAlpha(s.Coordinate(), s.Coordinate(), s.Coordinate(),
                                          s.Coordinate(), source, s.Coordinate(),
                                          s.Coordinate(), uint8_t(s.Between(0, 255)));
     }},
    {"AlignedTextOut",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // The shadow is drawn beside the glyphs and must be clipped like them. The setting stays
         // with the drawer for the later calls of the round.
         d.SetTextShadowAlpha(uint8_t(s.Between(0, 255)));
         d.AlignedTextOut(&TestFont(), s.Coordinate(), s.Coordinate(), s.Coordinate(),
                          s.Coordinate(), RandomText(s), s.Between(0, 31), s.Colour(),
                          s.Operation());
     }},
    {"AlignedTextOut in a small box",
     [](Scene& s, YDrawerToYBitmap& d, YBitmap&) {
         // Boxes made from four free coordinates seldom lie near the bitmap with a usable size.
         // This one starts near it and is at most 60 by 40 larger, or slightly reversed; x and y
         // are kept in variables because both corners need them.
         int32_t x = s.Between(-20, kWidth + 20), y = s.Between(-20, kHeight + 20);
         d.AlignedTextOut(&TestFont(), x, y, x + s.Between(-5, 60), y + s.Between(-5, 40),
                          RandomText(s), s.Between(0, 31), s.Colour(), s.Operation());
     }},
};

} // namespace

TEST(YDrawerProperty, NothingIsDrawnOutsideTheClipRectangle)
{
    for (const PropertyPrimitive& primitive : kPropertyPrimitives) {
        // Starting again from the same seed for each entry keeps the entries independent: a new or
        // changed one doesn't alter the values that the others draw.
        Scene scene(2024);
        YBitmap source = MakeBitmap(7, 5, [](int x, int y) { return RGB(x * 30, y * 50, 9, 200); });
        for (int round = 0; round < 300; ++round) {
            YRect clip = scene.Clip();
            YBitmap bitmap = SentinelBitmap(kWidth, kHeight, clip);
            YDrawerToYBitmap drawer(&bitmap);
            // Ten calls share one bitmap and one drawer, 3000 calls per entry in all. A failure
            // therefore names the round, and any of its ten calls may be the cause.
            for (int call = 0; call < 10; ++call)
                primitive.draw(scene, drawer, source);
            ASSERT_EQ(ChangedSentinels(bitmap, clip), 0)
                << primitive.name << ", round " << round << ", clip " << clip.left << ' '
                << clip.top << ' ' << clip.right << ' ' << clip.bottom;
            // A routine that narrows the clip rectangle for its own work has to restore it, or the
            // next calls would be clipped differently from what the sentinels assume.
            ASSERT_EQ(bitmap.GetClipRect(), clip) << primitive.name;
        }
    }
}
