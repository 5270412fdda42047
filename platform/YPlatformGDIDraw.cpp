// The drawing calls of the device layer: shapes with pens and brushes, and blits.
#include "platform/YPlatformGDIObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace YGdiDetail;

namespace {

// A device context being drawn on: its bitmap (null for a window's or the screen's context),
// pen and brush.
struct Target {
    // Looked up in State by GetTarget and not owned; the drawing calls hold the state's mutex for
    // as long as they use these pointers.
    Dc* dc = nullptr;
    Bitmap* surface = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;

    // Calls f(left, right) for the parts of columns left..right - 1 of row y that lie inside the
    // bitmap and the clip region.
    template <class F> void ForVisible(int64_t y, int64_t left, int64_t right, F f) const
    {
        // y is tested in 64 bits before it is narrowed for RowSpans below. Coordinates outside the
        // bitmap never reach f, so callbacks can access pixels without testing again.
        if (!surface || y < 0 || y >= surface->height)
            return;
        left = std::max<int64_t>(left, 0);
        right = std::min<int64_t>(right, surface->width);
        if (right <= left)
            return;
        // No clip region leaves the whole bitmap open, while a clip region without spans in this
        // row hides the row entirely.
        if (!dc->clip) {
            f(left, right);
            return;
        }
        const std::vector<YGdiBands::Span>* spans = dc->clip->RowSpans(int32_t(y));
        if (!spans)
            return;
        // f may run several times for one row, once for each clip span that overlaps the columns.
        for (const YGdiBands::Span& span : *spans) {
            int64_t a = std::max<int64_t>(left, span.left);
            int64_t b = std::min<int64_t>(right, span.right);
            if (a < b)
                f(a, b);
        }
    }

    void Fill(int64_t y, int64_t left, int64_t right, uint32_t pixel) const
    {
        ForVisible(y, left, right, [&](int64_t a, int64_t b) {
            for (int64_t x = a; x < b; ++x)
                WritePixel(*surface, x, y, pixel);
        });
    }

    // Stamp offsets of the pen: a w x w square from lo to hi around its centre.
    int64_t Lo() const { return -int64_t(pen->width - 1) / 2; }
    // An even width puts the extra pixel to the right and below: width 4 gives Lo = -3 / 2 = -1
    // and Hi = 2, width 3 gives -1 and 1.
    int64_t Hi() const { return int64_t(pen->width) / 2; }

    void Stamp(int64_t x, int64_t y) const
    {
        // Hi is inclusive but Fill's right end is not, hence the + 1. Clipping applies to the
        // stamped pixels and not to the centre, so a centre outside the clip region can still mark
        // pixels inside it.
        for (int64_t row = y + Lo(); row <= y + Hi(); ++row)
            Fill(row, x + Lo(), x + Hi() + 1, pen->pixel);
    }
};

// Resolves a device context for drawing; false when it is not one.
bool GetTarget(State& s, YGdiHandle handle, Target& target)
{
    target.dc = s.Find<Dc>(handle, Kind::Dc);
    if (!target.dc)
        return false;
    // A context not marked as memory resolves with a null surface, which is no error here: callers
    // test for it or rely on ForVisible, and draw nothing.
    target.surface = target.dc->memory ? s.Find<Bitmap>(target.dc->bitmap, Kind::Bitmap) : nullptr;
    target.pen = s.Find<Pen>(target.dc->pen, Kind::Pen);
    target.brush = s.Find<Brush>(target.dc->brush, Kind::Brush);
    return target.pen && target.brush;
}

// Draws a shape given row by row: the brush fills it, the pen draws its outline (its pixels with
// a neighbour outside the shape).
template <class RowAt> void DrawShape(const Target& t, int64_t top, int64_t bottom, RowAt rowAt)
{
    if (!t.surface)
        return;
    bool outline = t.pen->style != YGdi::kPenNull;
    // Gives the part of a row whose four neighbours all belong to the shape. In a rectangle with
    // columns 0..5, a middle row yields 1..4, while the first row has an empty row above it and is
    // outline throughout. Without an outline the whole run counts as interior, so the brush
    // reaches the edge.
    auto interior = [&](int64_t y, Run run) -> Run {
        if (!outline)
            return run;
        Run above = rowAt(y - 1);
        Run below = rowAt(y + 1);
        if (above.Empty() || below.Empty())
            return {};
        Run inner{std::max({run.left + 1, above.left, below.left}),
                  std::min({run.right - 1, above.right, below.right})};
        return inner.Empty() ? Run{} : inner;
    };
    int64_t height = t.surface->height;
    int64_t width = t.surface->width;
    if (!t.brush->hollow) {
        // Rows are cut to the bitmap first, so a shape far larger than the bitmap costs no more
        // than the visible rows.
        for (int64_t y = std::max<int64_t>(top, 0); y < std::min(bottom, height); ++y) {
            Run run = rowAt(y);
            if (run.Empty())
                continue;
            Run inner = interior(y, run);
            t.Fill(y, inner.left, inner.right, t.brush->pixel);
        }
    }
    // The outline comes after the fill because a pen wider than 1 also covers pixels beside its
    // centres, which the brush has just painted.
    if (!outline)
        return;
    // Only centres whose stamp can reach the bitmap are visited.
    int64_t lo = t.Lo();
    int64_t hi = t.Hi();
    // With a pen 3 wide, lo = -1 and hi = 1, so centres from row -1 to row height inclusive are
    // visited: both of those still touch a row of the bitmap.
    for (int64_t y = std::max(top, -hi); y < std::min(bottom, height - lo); ++y) {
        Run run = rowAt(y);
        if (run.Empty())
            continue;
        Run inner = interior(y, run);
        // With no interior the whole run is outline and the second part stays empty. Otherwise the
        // outline is what lies on either side: run 0..5 with interior 1..4 leaves 0..1 and 4..5.
        Run parts[2] = {run, {}};
        if (!inner.Empty()) {
            parts[0] = {run.left, inner.left};
            parts[1] = {inner.right, run.right};
        }
        for (const Run& part : parts)
            for (int64_t x = std::max(part.left, -hi); x < std::min(part.right, width - lo); ++x)
                t.Stamp(x, y);
    }
}

// A line from (x0, y0) to (x1, y1), both ends drawn, stepping along the longer axis.
void DrawLine(const Target& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    // The caller must have checked that there is a surface, since its size is read below.
    int64_t dx = x1 - x0;
    int64_t dy = y1 - y0;
    int64_t lo = t.Lo();
    int64_t hi = t.Hi();
    // Equal ends are handled apart because the slope below would divide zero by zero.
    if (dx == 0 && dy == 0) {
        t.Stamp(x0, y0);
        return;
    }
    // Along the longer axis the other coordinate moves by at most one per step, so the line has no
    // gaps. From (0, 0) to (4, 2), x runs 0 to 4 and y is 0, 1, 1, 2, 2, as halves round away from
    // zero.
    if (std::llabs(dx) >= std::llabs(dy)) {
        // Columns whose stamp cannot reach the bitmap are skipped, but y is still worked out from
        // x0, so the cut does not shift the line. Rows are not cut here; ForVisible drops those
        // outside.
        int64_t first = std::max(std::min(x0, x1), -hi);
        int64_t last = std::min(std::max(x0, x1), int64_t(t.surface->width) - 1 - lo);
        for (int64_t x = first; x <= last; ++x)
            t.Stamp(x, y0 + std::llround(double(x - x0) * double(dy) / double(dx)));
    } else {
        int64_t first = std::max(std::min(y0, y1), -hi);
        int64_t last = std::min(std::max(y0, y1), int64_t(t.surface->height) - 1 - lo);
        for (int64_t y = first; y <= last; ++y)
            t.Stamp(x0 + std::llround(double(y - y0) * double(dx) / double(dy)), y);
    }
}

// Writes combine(source pixel, destination pixel) into the destination rectangle x..x + width -
// 1, y..y + height - 1, where destination column x + i reads source column columnAt(i) and row
// y + j source row rowAt(j); source pixels outside the source bitmap are skipped.
template <class ColumnAt, class RowAt, class Combine>
void Transfer(const Target& t, int64_t x, int64_t y, int64_t width, int64_t height,
              const Bitmap& source, ColumnAt columnAt, RowAt rowAt, Combine combine)
{
    if (!t.surface)
        return;
    // A copy within one bitmap reads from a snapshot, so overlapping parts come out right.
    std::unique_ptr<Bitmap> snapshot;
    const Bitmap* from = &source;
    if (&source == t.surface) {
        snapshot = CopyBitmap(source);
        if (!snapshot)
            return;
        // from points into snapshot, which has to outlive the loop below.
        from = snapshot.get();
    }
    // Offsets are still measured from y after the cut, so a hidden top skips the matching source
    // rows instead of shifting the picture: with y = -3 the first visible row asks for rowAt(3).
    int64_t top = std::max<int64_t>(y, 0);
    int64_t bottom = std::min<int64_t>(y + height, t.surface->height);
    for (int64_t row = top; row < bottom; ++row) {
        int64_t sourceRow = rowAt(row - y);
        if (sourceRow < 0 || sourceRow >= from->height)
            continue;
        t.ForVisible(row, x, x + width, [&](int64_t a, int64_t b) {
            for (int64_t column = a; column < b; ++column) {
                int64_t sourceColumn = columnAt(column - x);
                if (!Inside(*from, sourceColumn, sourceRow))
                    continue;
                WritePixel(*t.surface, column, row,
                           combine(ReadPixel(*from, sourceColumn, sourceRow),
                                   ReadPixel(*t.surface, column, row)));
            }
        });
    }
}

// Nearest-neighbour source position for destination offset i of count, over sourceCount.
int64_t Nearest(int64_t origin, int64_t i, int64_t count, int64_t sourceCount)
{
    // Maps the centre of a destination cell, (i + 0.5) * sourceCount / count, with both sides
    // doubled to stay in integers. Stretching 2 to 4 reads 0, 0, 1, 1; shrinking 4 to 2 reads 1,
    // 3. count must not be zero, and for 0 <= i < count the result stays below origin +
    // sourceCount.
    return origin + (2 * i + 1) * sourceCount / (2 * count);
}

// Rounds to nearest: 127 gives 254 / 255 = 0 and 128 gives 255 / 255 = 1. Multiplying a byte by
// 255 and passing it through here returns the same byte.
uint32_t Div255(uint32_t value) { return (value + 127) / 255; }

} // namespace

namespace YGdi {

bool Rectangle(YGdiHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Begin receives the call's name and arguments. When it returns true the call ends with
    // kErrorInjected before a handle is looked up or a pixel changed. The other drawing calls
    // below start the same way, with the mutex already held.
    if (s.Begin("Rectangle", {H(dc), left, top, right, bottom}))
        return Fail(false, kErrorInjected);
    Target t;
    if (!GetTarget(s, dc, t))
        return Fail(false, kErrorInvalidHandle);
    // With corner sizes of 0, RoundedRow returns the full width for rows in range and an empty run
    // outside them, which is how DrawShape finds the top and bottom edges. A reversed rectangle
    // gives only empty rows and draws nothing.
    DrawShape(t, top, bottom,
              [&](int64_t y) { return RoundedRow(left, top, right, bottom, 0, 0, y); });
    return true;
}

bool Ellipse(YGdiHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("Ellipse", {H(dc), left, top, right, bottom}))
        return Fail(false, kErrorInjected);
    Target t;
    if (!GetTarget(s, dc, t))
        return Fail(false, kErrorInvalidHandle);
    // Corners as large as the box meet in the middle and form an ellipse. The subtraction is done
    // in 64 bits because the distance between two int32_t values may not fit in one.
    int64_t width = int64_t(right) - left;
    int64_t height = int64_t(bottom) - top;
    DrawShape(t, top, bottom, [&](int64_t y) {
        return RoundedRow(left, top, right, bottom, width, height, y);
    });
    return true;
}

bool RoundRect(YGdiHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               int32_t width, int32_t height)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("RoundRect", {H(dc), left, top, right, bottom, width, height}))
        return Fail(false, kErrorInjected);
    Target t;
    if (!GetTarget(s, dc, t))
        return Fail(false, kErrorInvalidHandle);
    // RoundedRow cuts corner sizes down to the box, and a size of zero or less gives square
    // corners.
    DrawShape(t, top, bottom, [&](int64_t y) {
        return RoundedRow(left, top, right, bottom, width, height, y);
    });
    return true;
}

bool Polygon(YGdiHandle dc, const YGdiPoint* points, int count)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("Polygon", {H(dc), count}))
        return Fail(false, kErrorInjected);
    Target t;
    if (!GetTarget(s, dc, t))
        return Fail(false, kErrorInvalidHandle);
    // Tested after the handle, so a bad context is reported first. Two points are enough, as the
    // closing edge runs back from the second to the first.
    if (!points || count < 2)
        return Fail(false, kErrorInvalidParameter);
    if (!t.surface)
        return true;
    if (!t.brush->hollow) {
        int64_t top = points[0].y;
        int64_t bottom = points[0].y;
        for (int i = 1; i < count; ++i) {
            top = std::min<int64_t>(top, points[i].y);
            bottom = std::max<int64_t>(bottom, points[i].y);
        }
        std::vector<double> crossings;
        for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, t.surface->height - 1);
             ++y) {
            crossings.clear();
            for (int i = 0; i < count; ++i) {
                const YGdiPoint& a = points[i];
                const YGdiPoint& b = points[(i + 1) % count];
                // The half-open test counts a vertex once where the outline passes through it, and
                // twice or not at all at a peak, so crossings come in pairs. It also leaves out
                // horizontal edges, which would divide by zero.
                if ((a.y <= y) != (b.y <= y))
                    crossings.push_back(a.x + double(y - a.y) * (double(b.x) - a.x) /
                                                  (double(b.y) - a.y));
            }
            // Edges are met in point order, not from left to right. For (0, 0), (4, 0), (0, 4),
            // row 1 finds crossings 3 and then 0; sorted, they fill columns 0, 1 and 2.
            std::sort(crossings.begin(), crossings.end());
            // Pixel centres x with crossing[2k] <= x < crossing[2k + 1] are inside.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                t.Fill(y, int64_t(std::ceil(crossings[i])), int64_t(std::ceil(crossings[i + 1])),
                       t.brush->pixel);
        }
    }
    // Drawn over the fill. The wrapped index adds the edge from the last point to the first.
    if (t.pen->style != kPenNull)
        for (int i = 0; i < count; ++i) {
            const YGdiPoint& a = points[i];
            const YGdiPoint& b = points[(i + 1) % count];
            DrawLine(t, a.x, a.y, b.x, b.y);
        }
    return true;
}

bool DrawFocusRect(YGdiHandle dc, const YGdiRect& rect)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("DrawFocusRect", {H(dc), rect.left, rect.top, rect.right, rect.bottom}))
        return Fail(false, kErrorInjected);
    Target t;
    if (!GetTarget(s, dc, t))
        return Fail(false, kErrorInvalidHandle);
    if (!t.surface || rect.right <= rect.left || rect.bottom <= rect.top)
        return true;
    // Every other pixel of the border, each visited once, has its colour inverted.
    auto invert = [&](int64_t x, int64_t y) {
        // Uses the absolute position, not the distance from a corner, so the dots keep alternating
        // around the corners.
        if ((x + y) % 2 != 0)
            return;
        t.ForVisible(y, x, x + 1, [&](int64_t, int64_t) {
            WritePixel(*t.surface, x, y, ReadPixel(*t.surface, x, y) ^ 0x00FFFFFFu);
        });
    };
    int64_t left = rect.left;
    int64_t top = rect.top;
    // From here right and bottom are the last column and row themselves, no longer one past them.
    int64_t right = int64_t(rect.right) - 1;
    int64_t bottom = int64_t(rect.bottom) - 1;
    int64_t width = t.surface->width;
    int64_t height = t.surface->height;
    for (int64_t y : {top, bottom}) {
        for (int64_t x = std::max<int64_t>(left, 0); x <= std::min(right, width - 1); ++x)
            invert(x, y);
        // In a rectangle one row high both edges are the same row, and a second pass would invert
        // it back.
        if (bottom == top)
            break;
    }
    // The corners were done with the rows above, so the columns leave out top and bottom;
    // inverting a corner twice would undo it.
    for (int64_t x : {left, right}) {
        for (int64_t y = std::max<int64_t>(top + 1, 0); y <= std::min(bottom - 1, height - 1); ++y)
            invert(x, y);
        if (right == left)
            break;
    }
    return true;
}

YGdiColor SetPixel(YGdiHandle dc, int32_t x, int32_t y, YGdiColor color)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("SetPixel", {H(dc), x, y, color}))
        return Fail(kInvalidColor, kErrorInjected);
    Target t;
    if (!GetTarget(s, dc, t))
        return Fail(kInvalidColor, kErrorInvalidHandle);
    // Stays the result when the pixel lies outside the bitmap or the clip region.
    YGdiColor result = kInvalidColor;
    t.ForVisible(y, x, int64_t(x) + 1, [&](int64_t, int64_t) {
        WritePixel(*t.surface, x, y, PixelOf(color));
        // Read back instead of returning color, because an 8-bit bitmap stores the nearest palette
        // entry, which can be a different colour.
        result = ColorOf(ReadPixel(*t.surface, x, y));
    });
    return result;
}

bool BitBlt(YGdiHandle dc, int32_t x, int32_t y, int32_t width, int32_t height, YGdiHandle source,
            int32_t sourceX, int32_t sourceY, uint32_t rop)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("BitBlt", {H(dc), x, y, width, height, H(source), sourceX, sourceY, rop}))
        return Fail(false, kErrorInjected);
    Target t;
    Target from;
    // Both handles are resolved alike, so the source context also needs its pen and brush to be
    // found, though only its bitmap is used.
    if (!GetTarget(s, dc, t) || !GetTarget(s, source, from))
        return Fail(false, kErrorInvalidHandle);
    if (rop != kSrcCopy)
        return Fail(false, kErrorInvalidParameter);
    // An empty size counts as success here, whereas StretchBlt and AlphaBlend reject it.
    if (!from.surface || width <= 0 || height <= 0)
        return true;
    Transfer(
        t, x, y, width, height, *from.surface, [&](int64_t i) { return sourceX + i; },
        [&](int64_t j) { return sourceY + j; }, [](uint32_t src, uint32_t) { return src; });
    return true;
}

bool StretchBlt(YGdiHandle dc, int32_t x, int32_t y, int32_t width, int32_t height,
                YGdiHandle source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                int32_t sourceHeight, uint32_t rop)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("StretchBlt", {H(dc), x, y, width, height, H(source), sourceX, sourceY,
                               sourceWidth, sourceHeight, rop}))
        return Fail(false, kErrorInjected);
    Target t;
    Target from;
    if (!GetTarget(s, dc, t) || !GetTarget(s, source, from))
        return Fail(false, kErrorInvalidHandle);
    // Nearest divides by the destination size, so zero must be turned away before Transfer runs.
    if (rop != kSrcCopy || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return Fail(false, kErrorInvalidParameter);
    if (!from.surface)
        return true;
    Transfer(
        t, x, y, width, height, *from.surface,
        [&](int64_t i) { return Nearest(sourceX, i, width, sourceWidth); },
        [&](int64_t j) { return Nearest(sourceY, j, height, sourceHeight); },
        [](uint32_t src, uint32_t) { return src; });
    return true;
}

bool AlphaBlend(YGdiHandle dc, int32_t x, int32_t y, int32_t width, int32_t height,
                YGdiHandle source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                int32_t sourceHeight, const YGdiBlendFunction& blend)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("AlphaBlend",
                {H(dc), x, y, width, height, H(source), sourceX, sourceY, sourceWidth,
                 sourceHeight, blend.sourceConstantAlpha, blend.alphaFormat}))
        return Fail(false, kErrorInjected);
    Target t;
    Target from;
    if (!GetTarget(s, dc, t) || !GetTarget(s, source, from))
        return Fail(false, kErrorInvalidHandle);
    const Bitmap* src = from.surface;
    bool perPixel = blend.alphaFormat == kAcSrcAlpha;
    // Unlike in the two copies above, the source rectangle must lie wholly inside its bitmap, and
    // a source without a bitmap is an error. The sums are 64-bit so a large offset plus size
    // cannot wrap round and pass. Per-pixel alpha needs 32 bits, as 8-bit pixels are palette
    // indexes.
    if (blend.blendOp != kAcSrcOver || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0 || !src || sourceX < 0 || sourceY < 0 ||
        int64_t(sourceX) + sourceWidth > src->width ||
        int64_t(sourceY) + sourceHeight > src->height || (perPixel && src->bitsPerPixel != 32))
        return Fail(false, kErrorInvalidParameter);
    uint32_t k = blend.sourceConstantAlpha;
    Transfer(
        t, x, y, width, height, *src,
        [&](int64_t i) { return Nearest(sourceX, i, width, sourceWidth); },
        [&](int64_t j) { return Nearest(sourceY, j, height, sourceHeight); },
        [&](uint32_t sp, uint32_t dp) {
            uint32_t out = 0;
            if (!perPixel) {
                // A weighted average of each channel, alpha included. With k = 128, source 200 and
                // destination 100 give (25600 + 12700 + 127) / 255 = 150.
                for (int c = 0; c < 4; ++c)
                    out |= Div255(Channel(sp, c) * k + Channel(dp, c) * (255 - k)) << (8 * c);
                return out;
            }
            uint32_t scaled[4];
            // The source colours are taken as already multiplied by their own alpha, so only the
            // constant alpha is applied here, to the alpha channel as well.
            for (int c = 0; c < 4; ++c)
                scaled[c] = k == 255 ? Channel(sp, c) : Div255(Channel(sp, c) * k);
            // The destination keeps the share the source alpha leaves. With k = 255, source
            // channel 100, source alpha 128 and destination 200, this gives 100 + Div255(200 *
            // 127) = 200.
            for (int c = 0; c < 4; ++c) {
                uint32_t v = scaled[c] + Div255(Channel(dp, c) * (255 - scaled[3]));
                // A source colour greater than its alpha can push the sum past 255; without the
                // cut it would spill into the next channel's byte.
                out |= std::min<uint32_t>(v, 255) << (8 * c);
            }
            return out;
        });
    return true;
}

} // namespace YGdi
