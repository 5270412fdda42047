/*
 * Implements the lifetime, selection, region, bitmap and icon calls of a software device-context
 * layer over one shared table of records. A call on objects takes the state's lock and passes its
 * name and arguments to Begin, whose true result ends it with the injected error before any handle
 * is looked up. New records enter the table through Add, which yields their handle. Contexts refer
 * to their bitmap, pen and brush by handle, and the selection counts of those objects must stay in
 * step with these references, because DeleteObject refuses an object that is still counted.
 */
#include "platform/YPlatformGDI.h"

#include "platform/YPlatformGDIObjects.h"

#include <algorithm>
#include <utility>

using namespace YGdiDetail;

namespace {

// Judges by the stored bands: none is a null region, one band with one span is simple, anything
// more is complex. An L shape, which needs two bands, is therefore complex.
int RegionType(const YGdiBands& bands)
{
    if (bands.IsEmpty())
        return YGdi::kNullRegion;
    const auto& list = bands.GetBands();
    return list.size() == 1 && list[0].spans.size() == 1 ? YGdi::kSimpleRegion
                                                           : YGdi::kComplexRegion;
}

// Takes the selection of one object slot of a context: the new object is counted as selected,
// the old one no longer.
YGdiHandle Reselect(State& s, YGdiHandle& slot, YGdiHandle object)
{
    YGdiHandle previous = slot;
    // Selecting the object already in the slot changes no count, and the caller still gets that
    // handle back.
    if (previous != object) {
        auto old = s.objects.find(uint32_t(previous));
        if (old != s.objects.end())
            --old->second->selections;
        // at() throws for an unknown handle; SelectObject has already found the object under the
        // same lock.
        ++s.objects.at(uint32_t(object))->selections;
        slot = object;
    }
    return previous;
}

// Gives back the counts a context holds, and must run before its record is erased, or the objects
// could never be deleted afterwards. A slot without a table entry is skipped: GetDC, for one,
// assigns no bitmap.
void ReleaseSelections(State& s, Dc& dc)
{
    for (YGdiHandle handle : {dc.bitmap, dc.pen, dc.brush}) {
        auto it = s.objects.find(uint32_t(handle));
        if (it != s.objects.end())
            --it->second->selections;
    }
}

// Serves both DestroyIcon and DestroyCursor. The name only keeps the two apart for logging and
// failure injection; both look for the same kind of record, so either one removes an icon or a
// cursor.
bool DestroyIconObject(const char* name, YGdiHandle icon)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin(name, {H(icon)}))
        return Fail(false, YGdi::kErrorInjected);
    if (!s.Find<Icon>(icon, Kind::Icon))
        return Fail(false, YGdi::kErrorInvalidHandle);
    s.objects.erase(uint32_t(icon));
    return true;
}

} // namespace

namespace YGdi {

uint32_t GetLastError() noexcept { return LastError(); }

void SetLastError(uint32_t error) noexcept { LastError() = error; }

YGdiHandle GetStockObject(int which)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("GetStockObject", {which}))
        return Fail(YGdiHandle::None, kErrorInjected);
    // Stock handles are fixed constants, so asking twice gives the same handle and creates
    // nothing.
    switch (which) {
    case kWhiteBrush: return YGdiHandle(kStockWhiteBrush);
    case kHollowBrush: return YGdiHandle(kStockHollowBrush);
    case kBlackPen: return YGdiHandle(kStockBlackPen);
    case kNullPen: return YGdiHandle(kStockNullPen);
    default: return Fail(YGdiHandle::None, kErrorInvalidParameter);
    }
}

bool DeleteObject(YGdiHandle object)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("DeleteObject", {H(object)}))
        return Fail(false, kErrorInjected);
    auto it = s.objects.find(uint32_t(object));
    // Contexts and icons have their own destroying calls. A context erased here would keep its
    // selected objects counted for good.
    if (it == s.objects.end() || it->second->kind == Kind::Dc || it->second->kind == Kind::Icon)
        return Fail(false, kErrorInvalidHandle);
    if (it->second->stock)
        return true;
    // Erasing a selected object would leave a context holding a handle with no record behind it.
    if (it->second->selections > 0)
        return Fail(false, kErrorInvalidParameter);
    if (it->second->kind == Kind::Bitmap) {
        auto* bitmap = static_cast<Bitmap*>(it->second.get());
        // Ownership of the pixel block passes to pixelBlocks before the record is erased. The size
        // is multiplied as size_t because it can exceed 32-bit int: 20000 x 30000 pixels of 4
        // bytes make 2400000000.
        s.pixelBlocks.Keep(bitmap->bits.release(),
                           size_t(bitmap->stride) * size_t(bitmap->height));
    }
    s.objects.erase(it);
    return true;
}

bool GetObject(YGdiHandle handle, YGdiBitmapData& data)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("GetObject", {H(handle)}))
        return Fail(false, kErrorInjected);
    const Bitmap* bitmap = s.Find<Bitmap>(handle, Kind::Bitmap);
    if (!bitmap)
        return Fail(false, kErrorInvalidHandle);
    // The pixel pointer is reported only when CreateDIBSection has handed it out; for other
    // bitmaps the caller gets null.
    data = {bitmap->width, bitmap->height, bitmap->stride, bitmap->bitsPerPixel,
            bitmap->bitsHandedOut ? bitmap->bits.get() : nullptr};
    return true;
}

YGdiHandle CreateCompatibleDC(YGdiHandle dc)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreateCompatibleDC", {H(dc)}))
        return Fail(YGdiHandle::None, kErrorInjected);
    // The given context is only checked, nothing is copied from it; None is accepted as well.
    if (dc != YGdiHandle::None && !s.Find<Dc>(dc, Kind::Dc))
        return Fail(YGdiHandle::None, kErrorInvalidHandle);
    auto context = std::make_unique<Dc>();
    context->bitmap = YGdiHandle(kDefaultBitmap);
    context->pen = YGdiHandle(kStockBlackPen);
    context->brush = YGdiHandle(kStockWhiteBrush);
    // The slots were filled directly, without Reselect, so the counts are raised here to match
    // what ReleaseSelections later takes off. The stock records must already be in the table:
    // operator[] would insert a null one for a missing key.
    for (uint32_t stock : {kDefaultBitmap, kStockBlackPen, kStockWhiteBrush})
        ++s.objects[stock]->selections;
    return s.Add(std::move(context));
}

bool DeleteDC(YGdiHandle dc)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("DeleteDC", {H(dc)}))
        return Fail(false, kErrorInjected);
    Dc* context = s.Find<Dc>(dc, Kind::Dc);
    // Only memory contexts end here; one from GetDC is refused and has to go through ReleaseDC.
    if (!context || !context->memory)
        return Fail(false, kErrorInvalidHandle);
    ReleaseSelections(s, *context);
    s.objects.erase(uint32_t(dc));
    return true;
}

YGdiHandle GetDC(YGdiWindow window)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("GetDC", {int64_t(window)}))
        return Fail(YGdiHandle::None, kErrorInjected);
    auto context = std::make_unique<Dc>();
    // This flag makes SelectObject refuse bitmaps for the context and decides which of DeleteDC
    // and ReleaseDC accepts it.
    context->memory = false;
    context->window = window;
    context->pen = YGdiHandle(kStockBlackPen);
    context->brush = YGdiHandle(kStockWhiteBrush);
    for (uint32_t stock : {kStockBlackPen, kStockWhiteBrush})
        ++s.objects[stock]->selections;
    return s.Add(std::move(context));
}

int ReleaseDC(YGdiWindow window, YGdiHandle dc)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("ReleaseDC", {int64_t(window), H(dc)}))
        return Fail(0, kErrorInjected);
    Dc* context = s.Find<Dc>(dc, Kind::Dc);
    // The window must be the one given to GetDC; a mismatch fails and leaves the context alive.
    if (!context || context->memory || context->window != window)
        return Fail(0, kErrorInvalidHandle);
    ReleaseSelections(s, *context);
    s.objects.erase(uint32_t(dc));
    return 1;
}

YGdiHandle SelectObject(YGdiHandle dc, YGdiHandle object)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("SelectObject", {H(dc), H(object)}))
        return Fail(YGdiHandle::None, kErrorInjected);
    Dc* context = s.Find<Dc>(dc, Kind::Dc);
    auto it = s.objects.find(uint32_t(object));
    if (!context || it == s.objects.end())
        return Fail(YGdiHandle::None, kErrorInvalidHandle);
    Object& o = *it->second;
    switch (o.kind) {
    case Kind::Bitmap:
        // A bitmap lives in one memory context at a time.
        if (!context->memory || (!o.stock && o.selections > 0 && context->bitmap != object))
            return Fail(YGdiHandle::None, kErrorInvalidParameter);
        return Reselect(s, context->bitmap, object);
    case Kind::Pen: return Reselect(s, context->pen, object);
    case Kind::Brush: return Reselect(s, context->brush, object);
    // Regions end up here too: they are set through SelectClipRgn and have no slot to return a
    // previous handle from.
    default: return Fail(YGdiHandle::None, kErrorInvalidParameter);
    }
}

int SelectClipRgn(YGdiHandle dc, YGdiHandle region)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("SelectClipRgn", {H(dc), H(region)}))
        return Fail(kRegionError, kErrorInjected);
    Dc* context = s.Find<Dc>(dc, Kind::Dc);
    if (!context)
        return Fail(kRegionError, kErrorInvalidHandle);
    // No clip region is not the same as an empty one: removing it reports a simple region, while
    // an empty region stays set as the clip and reports kNullRegion.
    if (region == YGdiHandle::None) {
        context->clip.reset();
        return kSimpleRegion;
    }
    const Region* r = s.Find<Region>(region, Kind::Region);
    if (!r)
        return Fail(kRegionError, kErrorInvalidHandle);
    // Being a copy, the clip does not follow later CombineRgn calls on the region, and the region
    // can be deleted at once without any selection count.
    context->clip = r->bands;
    return RegionType(r->bands);
}

YGdiHandle CreatePen(int style, int width, YGdiColor color)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreatePen", {style, width, color}))
        return Fail(YGdiHandle::None, kErrorInjected);
    // Only the upper end of the width is refused; zero and negative widths pass and become 1
    // below.
    if ((style != kPenSolid && style != kPenNull) || width > kPenWidthLimit)
        return Fail(YGdiHandle::None, kErrorInvalidParameter);
    auto pen = std::make_unique<Pen>();
    pen->style = style;
    pen->width = std::max(width, 1);
    pen->pixel = PixelOf(color);
    return s.Add(std::move(pen));
}

YGdiHandle CreateSolidBrush(YGdiColor color)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreateSolidBrush", {color}))
        return Fail(YGdiHandle::None, kErrorInjected);
    auto brush = std::make_unique<Brush>();
    brush->pixel = PixelOf(color);
    return s.Add(std::move(brush));
}

YGdiHandle CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreateRectRgn", {left, top, right, bottom}))
        return Fail(YGdiHandle::None, kErrorInjected);
    auto region = std::make_unique<Region>();
    region->bands = YGdiBands::FromRect(left, top, right, bottom);
    return s.Add(std::move(region));
}

YGdiHandle CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreateEllipticRgn", {left, top, right, bottom}))
        return Fail(YGdiHandle::None, kErrorInjected);
    // The loop below does its work row by row, so the height is bounded first. The difference is
    // taken in 64 bits, since a box from -2147483648 to 2147483647 is 4294967295 rows high.
    if (int64_t(bottom) - top > kEllipticRegionRowLimit)
        return Fail(YGdiHandle::None, kErrorNotEnoughMemory);
    auto region = std::make_unique<Region>();
    for (int64_t y = top; y < bottom; ++y) {
        // The full width and height of the box are passed as the corner size, so the four rounded
        // corners meet and the shape is an ellipse. If bottom <= top the loop never runs and the
        // region stays empty.
        Run run = RoundedRow(left, top, right, bottom, int64_t(right) - left,
                             int64_t(bottom) - top, y);
        if (!run.Empty())
            region->bands.AppendRows(int32_t(y), int32_t(y + 1),
                                     {{int32_t(run.left), int32_t(run.right)}});
    }
    return s.Add(std::move(region));
}

// Each turn of the outer loop builds one band from a run of rectangles with equal top and bottom.
// For (0,0,10,5), (10,0,20,5), (0,5,8,9) the first two become one span 0 to 20 in rows 0 to 5, and
// the third opens a band for rows 5 to 9. The region enters the table only at the end, so a
// refused list leaves nothing behind.
YGdiHandle ExtCreateRegion(const std::vector<YGdiRect>& rects)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("ExtCreateRegion", {int64_t(rects.size())}))
        return Fail(YGdiHandle::None, kErrorInjected);
    auto region = std::make_unique<Region>();
    // Lower than every 32-bit top, so the first band always passes the order test.
    int64_t lastBottom = INT64_MIN;
    size_t i = 0;
    while (i < rects.size()) {
        const int32_t top = rects[i].top, bottom = rects[i].bottom;
        if (bottom <= top) {
            ++i;
            continue;
        }
        // A band may start exactly where the last one ended, but not above that. This also refuses
        // a rectangle that shares the last band's top but has another bottom.
        if (top < lastBottom)
            return Fail(YGdiHandle::None, kErrorInvalidParameter);
        std::vector<YGdiBands::Span> spans;
        for (; i < rects.size() && rects[i].top == top && rects[i].bottom == bottom; ++i) {
            const YGdiRect& r = rects[i];
            if (r.right <= r.left)
                continue;
            // Comparing with the last span is enough, because the spans so far are sorted and
            // disjoint; a rectangle further left fails here as well.
            if (!spans.empty() && r.left < spans.back().right)
                return Fail(YGdiHandle::None, kErrorInvalidParameter);
            if (!spans.empty() && r.left == spans.back().right)
                spans.back().right = r.right;  // touching spans are one
            else
                spans.push_back({r.left, r.right});
        }
        region->bands.AppendRows(top, bottom, std::move(spans));
        // Moves on even if all the band's rectangles had no width, so later bands may not overlap
        // those rows either.
        lastBottom = bottom;
    }
    return s.Add(std::move(region));
}

int CombineRgn(YGdiHandle destination, YGdiHandle source1, YGdiHandle source2, int mode)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CombineRgn", {H(destination), H(source1), H(source2), mode}))
        return Fail(kRegionError, kErrorInjected);
    Region* target = s.Find<Region>(destination, Kind::Region);
    const Region* a = s.Find<Region>(source1, Kind::Region);
    // For a copy, b stands for the first source, so the handle test below passes whatever source2
    // is.
    const Region* b = mode == kRgnCopy ? a : s.Find<Region>(source2, Kind::Region);
    if (!target || !a || !b)
        return Fail(kRegionError, kErrorInvalidHandle);
    if (mode < kRgnAnd || mode > kRgnCopy)
        return Fail(kRegionError, kErrorInvalidParameter);
    // The result is worked out before the target is assigned, so the destination may also be one
    // of the sources.
    target->bands = YGdiBands::Combine(a->bands, b->bands, mode);
    return RegionType(target->bands);
}

bool PtInRegion(YGdiHandle region, int32_t x, int32_t y)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("PtInRegion", {H(region), x, y}))
        return Fail(false, kErrorInjected);
    const Region* r = s.Find<Region>(region, Kind::Region);
    return r && r->bands.Contains(x, y);
}

bool GetRegionRects(YGdiHandle region, std::vector<YGdiRect>& rects)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("GetRegionRects", {H(region)}))
        return Fail(false, kErrorInjected);
    const Region* r = s.Find<Region>(region, Kind::Region);
    if (!r)
        return Fail(false, kErrorInvalidHandle);
    // Cleared only once the handle has been found; a failing call leaves the caller's list
    // untouched. A band with two spans then gives two rectangles with the same top and bottom.
    rects.clear();
    for (const YGdiBands::Band& band : r->bands.GetBands())
        for (const YGdiBands::Span& span : band.spans)
            rects.push_back({span.left, band.top, span.right, band.bottom});
    return true;
}

YGdiHandle CreateDIBSection(YGdiHandle dc, const YGdiBitmapInfo& info, uint32_t usage,
                            void** bits)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Done before the injection test, so that a caller sees null bits after any failure.
    if (bits)
        *bits = nullptr;
    if (s.Begin("CreateDIBSection", {H(dc), info.width, info.height, info.bitCount}))
        return Fail(YGdiHandle::None, kErrorInjected);
    // Heights are negative for top-down rows and are negated below: -20 means 20 rows. INT32_MIN
    // is refused because its negation does not fit in 32 bits.
    if (info.size < 40 || info.planes != 1 || info.compression != kBiRgb ||
        usage != kDibRgbColors || info.height >= 0 || info.height == INT32_MIN)
        return Fail(YGdiHandle::None, kErrorInvalidParameter);
    auto bitmap = NewBitmap(info.width, -info.height, info.bitCount);
    if (!bitmap)
        return Fail(YGdiHandle::None, kErrorNotEnoughMemory);
    if (info.bitCount == 8) {
        // The cap keeps the copy within info.colors and the palette. With colorsUsed 16, 64 bytes
        // are copied and the other entries stay as NewBitmap left them.
        uint32_t entries = info.colorsUsed == 0 ? 256 : std::min<uint32_t>(info.colorsUsed, 256);
        std::memcpy(bitmap->palette, info.colors, 4 * size_t(entries));
    }
    bitmap->bitsHandedOut = true;
    // The pointer stays valid after the line below, since moving the unique_ptr into the table
    // does not move the pixel block. The bitmap still owns it, so the caller must not free it.
    if (bits)
        *bits = bitmap->bits.get();
    return s.Add(std::move(bitmap));
}

YGdiHandle CreateCompatibleBitmap(YGdiHandle dc, int32_t width, int32_t height)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreateCompatibleBitmap", {H(dc), width, height}))
        return Fail(YGdiHandle::None, kErrorInjected);
    // Unlike CreateDIBSection this call needs a live context, though it takes nothing from it: the
    // depth is 32 bits whatever the context holds.
    if (!s.Find<Dc>(dc, Kind::Dc))
        return Fail(YGdiHandle::None, kErrorInvalidHandle);
    auto bitmap = NewBitmap(width, height, 32);
    if (!bitmap)
        return Fail(YGdiHandle::None, kErrorInvalidParameter);
    return s.Add(std::move(bitmap));
}

int GetDIBits(YGdiHandle dc, YGdiHandle bitmap, uint32_t start, uint32_t lines, void* bits,
              YGdiBitmapInfo& info, uint32_t usage)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("GetDIBits", {H(dc), H(bitmap), start, lines, info.bitCount}))
        return Fail(0, kErrorInjected);
    const Bitmap* b = s.Find<Bitmap>(bitmap, Kind::Bitmap);
    if (!s.Find<Dc>(dc, Kind::Dc) || !b)
        return Fail(0, kErrorInvalidHandle);
    // The info has to describe the whole bitmap, even when only some rows are wanted: same width,
    // and the height negated. Checking start here also keeps the subtraction below from wrapping.
    if (!bits || usage != kDibRgbColors || (info.bitCount != 32 && info.bitCount != 8) ||
        info.width != b->width || info.height != -int64_t(b->height) ||
        start >= uint32_t(b->height))
        return Fail(0, kErrorInvalidParameter);
    // Asking for 5 rows from row 8 of a 10-row bitmap gives 2.
    uint32_t rows = std::min<uint32_t>(lines, uint32_t(b->height) - start);
    // Output rows are padded to 4 bytes, bitmap rows go by their own stride. At 8 bits a width of
    // 5 gives (40 + 31) / 32 * 4 = 8 bytes.
    size_t stride = (size_t(info.bitCount) * size_t(b->width) + 31) / 32 * 4;
    auto* out = static_cast<uint8_t*>(bits);
    // True for a 32-bit source, which has no palette: 8-bit output then gets a ramp where index i
    // is grey level i. An 8-bit source passes on its own palette, so its indices can be copied
    // unchanged.
    bool grey = b->bitsPerPixel == 32;
    if (info.bitCount == 8) {
        for (int i = 0; i < 256; ++i)
            info.colors[i] = grey ? YGdiQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0}
                                  : YGdiQuad{b->palette[4 * i], b->palette[4 * i + 1],
                                             b->palette[4 * i + 2], b->palette[4 * i + 3]};
        info.colorsUsed = 256;
    }
    for (uint32_t r = 0; r < rows; ++r) {
        // The buffer starts with the first row asked for: bitmap row start lands in output row 0.
        uint32_t y = start + r;
        uint8_t* row = out + size_t(r) * stride;
        const uint8_t* in = b->bits.get() + size_t(y) * size_t(b->stride);
        for (int32_t x = 0; x < b->width; ++x) {
            if (info.bitCount == 8) {
                uint32_t p = grey ? ReadPixel(*b, x, y) : 0;
                // Blue 10, green 20 and red 60 give 90 / 3 = 30; alpha plays no part.
                row[x] = grey ? uint8_t((Channel(p, 0) + Channel(p, 1) + Channel(p, 2)) / 3)
                              : in[x];
            } else {
                // For an 8-bit source this reads the palette entry, so indices come out as full
                // colours. memcpy is used because the caller's buffer need not be aligned for
                // uint32_t.
                uint32_t p = ReadPixel(*b, x, y);
                std::memcpy(row + 4 * size_t(x), &p, 4);
            }
        }
    }
    return int(rows);
}

YGdiHandle CreateIconIndirect(const YGdiIconInfo& info)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreateIconIndirect",
                {info.isIcon, info.hotX, info.hotY, H(info.mask), H(info.color)}))
        return Fail(YGdiHandle::None, kErrorInjected);
    const Bitmap* mask = s.Find<Bitmap>(info.mask, Kind::Bitmap);
    const Bitmap* color = s.Find<Bitmap>(info.color, Kind::Bitmap);
    // The mask is required; the colour bitmap may be None, but a handle that is given must name a
    // bitmap.
    if (!mask || (info.color != YGdiHandle::None && !color))
        return Fail(YGdiHandle::None, kErrorInvalidHandle);
    auto icon = std::make_unique<Icon>();
    icon->isIcon = info.isIcon;
    icon->hotX = info.hotX;
    icon->hotY = info.hotY;
    icon->mask = CopyBitmap(*mask);
    if (color)
        icon->color = CopyBitmap(*color);
    // A failed copy shows as null. The icon is still local here, so returning frees what was
    // copied and no handle is made.
    if (!icon->mask || (color && !icon->color))
        return Fail(YGdiHandle::None, kErrorNotEnoughMemory);
    return s.Add(std::move(icon));
}

bool GetIconInfo(YGdiHandle icon, YGdiIconInfo& info)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("GetIconInfo", {H(icon)}))
        return Fail(false, kErrorInjected);
    const Icon* i = s.Find<Icon>(icon, Kind::Icon);
    if (!i)
        return Fail(false, kErrorInvalidHandle);
    // Both copies are made before either is added to the table. If the second fails, the first is
    // freed on return, and the caller has neither a stray bitmap nor a half-filled info.
    auto mask = CopyBitmap(*i->mask);
    std::unique_ptr<Bitmap> color = i->color ? CopyBitmap(*i->color) : nullptr;
    if (!mask || (i->color && !color))
        return Fail(false, kErrorNotEnoughMemory);
    info.isIcon = i->isIcon;
    info.hotX = i->hotX;
    info.hotY = i->hotY;
    info.mask = s.Add(std::move(mask));
    info.color = color ? s.Add(std::move(color)) : YGdiHandle::None;
    return true;
}

bool DestroyIcon(YGdiHandle icon) { return DestroyIconObject("DestroyIcon", icon); }

bool DestroyCursor(YGdiHandle cursor) { return DestroyIconObject("DestroyCursor", cursor); }

// Switching the log off keeps the calls recorded so far; they wait for TakeLog or ResetTestHooks.
void SetLogging(bool on)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.logging = on;
}

std::vector<YGdiCall> TakeLog()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Reading and emptying happen under one lock, so a call logged by another thread is neither
    // lost nor returned twice.
    return std::exchange(s.log, {});
}

void FailCall(const std::string& name, int skip, int times)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Replaces an earlier setting for the same name. The name must be the one the call passes to
    // Begin, so "DestroyIcon" does not affect DestroyCursor. Skip 2 with times 1 lets two calls
    // through and fails the third.
    s.failures[name] = {skip, times};
}

// Objects are left alone, so those a test has leaked still show up in CountObjects.
void ResetTestHooks()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.logging = false;
    s.log.clear();
    s.failures.clear();
}

int CountObjects()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Contexts, icons and the two bitmaps handed out by GetIconInfo count as well; the copies kept
    // inside an icon do not, as they have no table entry.
    return int(std::count_if(s.objects.begin(), s.objects.end(),
                             [](const auto& entry) { return !entry.second->stock; }));
}

} // namespace YGdi
