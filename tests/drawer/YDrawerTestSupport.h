#pragma once
// Fixtures of the drawer tests: the touch counter (how often a routine applied its operator at each
// pixel), the recording operator (which pixels, in which order, at which coverage) and bitmaps
// whose pixels outside a clip rectangle are sentinels.
#include "core/YList.h"
#include "core/YPoint.h"
#include "graphics/YBitmap.h"
#include "graphics/YPixelOp.h"
#include "tests/graphics/YGraphicsTestSupport.h"

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// AddAndOverflow adds in full at every application, whatever the coverage: on a bitmap of zero
// pixels, B ends up as the number of applications.
inline YPixelOp<YColorOp::AddAndOverflow> TouchCounter() { return {{1, 0, 0, 0}}; }

inline int Touches(const YBitmap& bitmap, int x, int y) { return bitmap.GetColor(x, y).B; }

// The touch counts as text, one line per row, '.' for untouched pixels: shows a whole pattern
// in one failure message.
inline std::string TouchMap(const YBitmap& bitmap)
{
    std::string map;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            int n = Touches(bitmap, x, y);
            map += n == 0 ? '.' : n < 10 ? char('0' + n) : '+';
        }
        map += '\n';
    }
    return map;
}

// One application of an operator: coverage in the colour form, the source pixel in the source
// form (coverage -1).
struct Plot {
    int32_t x;
    int32_t y;
    int coverage;
    YColor source;
    bool operator==(const Plot&) const = default;
};

inline Plot Covered(int32_t x, int32_t y, int coverage) { return {x, y, coverage, {}}; }
inline Plot Sourced(int32_t x, int32_t y, YColor source) { return {x, y, -1, source}; }

inline void PrintTo(const Plot& p, std::ostream* out)
{
    *out << '(' << p.x << ", " << p.y << ' ';
    if (p.coverage >= 0)
        *out << "k " << p.coverage;
    else
        PrintTo(p.source, out);
    *out << ')';
}

// An operator that changes no pixel and logs every application in order.
struct RecordingOp {
    std::vector<Plot>* plots;

    void Apply(YBitmap&, int32_t x, int32_t y, uint8_t coverage) const
    {
        plots->push_back(Covered(x, y, coverage));
    }
    void Apply(YBitmap&, int32_t x, int32_t y, YColor source) const
    {
        plots->push_back(Sourced(x, y, source));
    }
};

// An operator that hides the row form (ApplyTo) of the one it wraps: a routine handed it takes its
// per-pixel path, the reference its row path must agree with.
template <class Op> struct PerPixelOp {
    Op op;

    template <class Amount> void Apply(YBitmap& target, int32_t x, int32_t y, Amount amount) const
    {
        op.Apply(target, x, y, amount);
    }
};

// Pixels outside the clip rectangle of a sentinel bitmap; none of them may ever change.
const YColor kSentinel = RGB(0x5A, 0xA5, 0x3C, 0x77);

// A width x height bitmap, kSentinel outside clip, a gradient inside, the clip rectangle set.
inline YBitmap SentinelBitmap(int width, int height, const YRect& clip)
{
    YBitmap bitmap = MakeBitmap(width, height, [&](int x, int y) {
        return clip.Contains(x, y) ? RGB(x * 7, y * 11, (x + y) * 3, 128 + x) : kSentinel;
    });
    bitmap.SetClipRect(clip);
    return bitmap;
}

// The number of pixels outside clip that are no longer kSentinel.
inline int ChangedSentinels(const YBitmap& bitmap, const YRect& clip)
{
    int changed = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (!clip.Contains(x, y) && !(bitmap.GetColor(x, y) == kSentinel))
                ++changed;
    return changed;
}

// A bitmap whose pixel (x, y) names itself: B = x, G = y, R and A as given.
inline YBitmap Numbered(int width, int height, int r = 99, int a = 255)
{
    return MakeBitmap(width, height, [=](int x, int y) {
        return YColor{uint8_t(x), uint8_t(y), uint8_t(r), uint8_t(a)};
    });
}

inline YBitmap Filled(int width, int height, YColor colour)
{
    return MakeBitmap(width, height, [=](int, int) { return colour; });
}

inline bool SamePixels(const YBitmap& a, const YBitmap& b)
{
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetColor(x, y) == b.GetColor(x, y)))
                return false;
    return true;
}

// Copy at alpha 255.
const YPixelOp<YColorOp::Copy> kCopy{{0, 0, 0, 255}};

inline YPointList Points(std::initializer_list<YPoint> points)
{
    YPointList list;
    for (YPoint p : points)
        list.Add(p);
    return list;
}
