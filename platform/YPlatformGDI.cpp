#include "platform/YPlatformGDI.h"

#include "platform/YPlatformGDIBands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

enum class Kind { Bitmap, Pen, Brush, Region, Dc, Icon };

struct Object {
    explicit Object(Kind kind) : kind(kind) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selections = 0;  // device contexts this object is selected into
};

struct FreeBytes {
    void operator()(uint8_t* bytes) const noexcept { std::free(bytes); }
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 32;
    int32_t stride = 0;
    std::unique_ptr<uint8_t[], FreeBytes> bits;
    bool bitsHandedOut = false;  // a DIB section: GetObject reports its bits
    uint8_t palette[256 * 4] = {};
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = YGdi::kPenSolid;
    int width = 1;
    uint32_t pixel = 0xFF000000;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    bool hollow = false;
    uint32_t pixel = 0xFFFFFFFF;
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    YGdiBands bands;
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool memory = true;
    YGdiWindow window = YGdiWindow::Screen;
    YGdiHandle bitmap = YGdiHandle::None;
    YGdiHandle pen = YGdiHandle::None;
    YGdiHandle brush = YGdiHandle::None;
    std::optional<YGdiBands> clip;
};

struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    bool isIcon = true;
    uint32_t hotX = 0;
    uint32_t hotY = 0;
    std::unique_ptr<Bitmap> mask;
    std::unique_ptr<Bitmap> color;
};

// Stock objects have fixed handles; made objects count up from kFirstHandle.
constexpr uint32_t kDefaultBitmap = 1;
constexpr uint32_t kStockWhiteBrush = 2;
constexpr uint32_t kStockHollowBrush = 3;
constexpr uint32_t kStockBlackPen = 4;
constexpr uint32_t kStockNullPen = 5;
constexpr uint32_t kFirstHandle = 64;

// Elliptic regions keep one band per row; taller ones are refused.
constexpr int64_t kEllipticRegionRowLimit = int64_t(1) << 20;
constexpr int kPenWidthLimit = 1024;

thread_local uint32_t t_lastError = 0;

struct Failure {
    int skip;
    int times;
};

struct State {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::unique_ptr<Object>> objects;
    uint32_t next = kFirstHandle;
    bool logging = false;
    std::vector<YGdiCall> log;
    std::map<std::string, Failure, std::less<>> failures;

    State()
    {
        auto bitmap = std::make_unique<Bitmap>();
        bitmap->width = bitmap->height = 1;
        bitmap->stride = 4;
        bitmap->bits.reset(static_cast<uint8_t*>(std::calloc(1, 4)));
        AddStock(kDefaultBitmap, std::move(bitmap));
        AddStock(kStockWhiteBrush, std::make_unique<Brush>());
        auto hollow = std::make_unique<Brush>();
        hollow->hollow = true;
        AddStock(kStockHollowBrush, std::move(hollow));
        AddStock(kStockBlackPen, std::make_unique<Pen>());
        auto nullPen = std::make_unique<Pen>();
        nullPen->style = YGdi::kPenNull;
        AddStock(kStockNullPen, std::move(nullPen));
    }

    void AddStock(uint32_t handle, std::unique_ptr<Object> object)
    {
        object->stock = true;
        objects.emplace(handle, std::move(object));
    }

    YGdiHandle Add(std::unique_ptr<Object> object)
    {
        while (next < kFirstHandle || objects.count(next))
            ++next;
        uint32_t handle = next++;
        objects.emplace(handle, std::move(object));
        return YGdiHandle(handle);
    }

    template <class T> T* Find(YGdiHandle handle, Kind kind)
    {
        auto it = objects.find(uint32_t(handle));
        if (it == objects.end() || it->second->kind != kind)
            return nullptr;
        return static_cast<T*>(it->second.get());
    }

    // Logs the call and tells whether an injected failure applies to it.
    bool Begin(const char* name, std::initializer_list<int64_t> args)
    {
        if (logging)
            log.push_back({name, std::vector<int64_t>(args)});
        auto it = failures.find(std::string_view(name));
        if (it == failures.end())
            return false;
        if (it->second.skip > 0) {
            --it->second.skip;
            return false;
        }
        if (it->second.times == 0)
            return false;
        if (it->second.times > 0)
            --it->second.times;
        return true;
    }
};

State& GetState()
{
    static State state;
    return state;
}

int64_t H(YGdiHandle handle) { return int64_t(uint32_t(handle)); }

template <class T> T Fail(T value, uint32_t error)
{
    t_lastError = error;
    return value;
}

uint32_t PixelOf(YGdiColor color) noexcept
{
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

YGdiColor ColorOf(uint32_t pixel) noexcept
{
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

std::unique_ptr<Bitmap> NewBitmap(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (width < 1 || height < 1 || (bitsPerPixel != 32 && bitsPerPixel != 8))
        return nullptr;
    int64_t pixels = int64_t(width) * height;
    if (pixels >= kYPlatformBitmapPixelLimit)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->bits.reset(static_cast<uint8_t*>(std::calloc(size_t(pixels), size_t(bitsPerPixel / 8))));
    if (!bitmap->bits)
        return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->stride = width * (bitsPerPixel / 8);
    return bitmap;
}

std::unique_ptr<Bitmap> CopyBitmap(const Bitmap& source)
{
    auto copy = NewBitmap(source.width, source.height, source.bitsPerPixel);
    if (!copy)
        return nullptr;
    std::memcpy(copy->bits.get(), source.bits.get(), size_t(source.stride) * size_t(source.height));
    std::memcpy(copy->palette, source.palette, sizeof copy->palette);
    return copy;
}

uint32_t ReadPixel(const Bitmap& b, int64_t x, int64_t y) noexcept
{
    const uint8_t* row = b.bits.get() + size_t(y) * size_t(b.stride);
    const uint8_t* at = b.bitsPerPixel == 8 ? b.palette + 4 * row[x] : row + 4 * size_t(x);
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    return pixel;
}

uint8_t NearestEntry(const Bitmap& b, uint32_t pixel) noexcept
{
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < 256; ++i) {
        int64_t distance = 0;
        for (int c = 0; c < 3; ++c) {
            int64_t d = int64_t(b.palette[4 * i + c]) - int64_t((pixel >> (8 * c)) & 0xFF);
            distance += d * d;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uint8_t(best);
}

void WritePixel(Bitmap& b, int64_t x, int64_t y, uint32_t pixel) noexcept
{
    uint8_t* row = b.bits.get() + size_t(y) * size_t(b.stride);
    if (b.bitsPerPixel == 8)
        row[x] = NearestEntry(b, pixel);
    else
        std::memcpy(row + 4 * size_t(x), &pixel, 4);
}

bool Inside(const Bitmap& b, int64_t x, int64_t y) noexcept
{
    return x >= 0 && y >= 0 && x < b.width && y < b.height;
}

// A device context being drawn on: its bitmap (null for a window's or the screen's context),
// pen and brush.
struct Target {
    Dc* dc = nullptr;
    Bitmap* surface = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;

    // Calls f(left, right) for the parts of columns left..right - 1 of row y that lie inside the
    // bitmap and the clip region.
    template <class F> void ForVisible(int64_t y, int64_t left, int64_t right, F f) const
    {
        if (!surface || y < 0 || y >= surface->height)
            return;
        left = std::max<int64_t>(left, 0);
        right = std::min<int64_t>(right, surface->width);
        if (right <= left)
            return;
        if (!dc->clip) {
            f(left, right);
            return;
        }
        const std::vector<YGdiBands::Span>* spans = dc->clip->RowSpans(int32_t(y));
        if (!spans)
            return;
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
    int64_t Hi() const { return int64_t(pen->width) / 2; }

    void Stamp(int64_t x, int64_t y) const
    {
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
    target.surface = target.dc->memory ? s.Find<Bitmap>(target.dc->bitmap, Kind::Bitmap) : nullptr;
    target.pen = s.Find<Pen>(target.dc->pen, Kind::Pen);
    target.brush = s.Find<Brush>(target.dc->brush, Kind::Brush);
    return target.pen && target.brush;
}

// Columns left..right - 1 of one row of a shape; empty when right <= left.
struct Run {
    int64_t left = 0;
    int64_t right = 0;
    bool Empty() const { return right <= left; }
};

// Row y of the rectangle left..right - 1, top..bottom - 1 whose corners are quarters of a
// cornerWidth x cornerHeight ellipse (0 for square corners; the box itself for an ellipse).
Run RoundedRow(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t cornerWidth,
               int64_t cornerHeight, int64_t y)
{
    if (y < top || y >= bottom || right <= left)
        return {};
    cornerWidth = std::min(cornerWidth, right - left);
    cornerHeight = std::min(cornerHeight, bottom - top);
    if (cornerWidth <= 0 || cornerHeight <= 0)
        return {left, right};
    double rx = cornerWidth / 2.0;
    double ry = cornerHeight / 2.0;
    double centreLeft = left + (cornerWidth - 1) / 2.0;
    double centreRight = right - 1 - (cornerWidth - 1) / 2.0;
    double centreTop = top + (cornerHeight - 1) / 2.0;
    double centreBottom = bottom - 1 - (cornerHeight - 1) / 2.0;
    double dy = y < centreTop ? y - centreTop : (y > centreBottom ? y - centreBottom : 0.0);
    double q = 1.0 - (dy / ry) * (dy / ry);
    if (q < 0)
        return {};
    // The small addition keeps pixels lying exactly on the ellipse inside.
    double half = rx * std::sqrt(q) + 1e-9;
    Run run{int64_t(std::ceil(centreLeft - half)), int64_t(std::floor(centreRight + half)) + 1};
    run.left = std::max(run.left, left);
    run.right = std::min(run.right, right);
    return run;
}

// Draws a shape given row by row: the brush fills it, the pen draws its outline (its pixels with
// a neighbour outside the shape).
template <class RowAt> void DrawShape(const Target& t, int64_t top, int64_t bottom, RowAt rowAt)
{
    if (!t.surface)
        return;
    bool outline = t.pen->style != YGdi::kPenNull;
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
        for (int64_t y = std::max<int64_t>(top, 0); y < std::min(bottom, height); ++y) {
            Run run = rowAt(y);
            if (run.Empty())
                continue;
            Run inner = interior(y, run);
            t.Fill(y, inner.left, inner.right, t.brush->pixel);
        }
    }
    if (!outline)
        return;
    // Only centres whose stamp can reach the bitmap are visited.
    int64_t lo = t.Lo();
    int64_t hi = t.Hi();
    for (int64_t y = std::max(top, -hi); y < std::min(bottom, height - lo); ++y) {
        Run run = rowAt(y);
        if (run.Empty())
            continue;
        Run inner = interior(y, run);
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
    int64_t dx = x1 - x0;
    int64_t dy = y1 - y0;
    int64_t lo = t.Lo();
    int64_t hi = t.Hi();
    if (dx == 0 && dy == 0) {
        t.Stamp(x0, y0);
        return;
    }
    if (std::llabs(dx) >= std::llabs(dy)) {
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
        from = snapshot.get();
    }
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
    return origin + (2 * i + 1) * sourceCount / (2 * count);
}

uint32_t Div255(uint32_t value) { return (value + 127) / 255; }

uint32_t Channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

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
    if (previous != object) {
        auto old = s.objects.find(uint32_t(previous));
        if (old != s.objects.end())
            --old->second->selections;
        ++s.objects.at(uint32_t(object))->selections;
        slot = object;
    }
    return previous;
}

void ReleaseSelections(State& s, Dc& dc)
{
    for (YGdiHandle handle : {dc.bitmap, dc.pen, dc.brush}) {
        auto it = s.objects.find(uint32_t(handle));
        if (it != s.objects.end())
            --it->second->selections;
    }
}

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

uint32_t GetLastError() noexcept { return t_lastError; }

void SetLastError(uint32_t error) noexcept { t_lastError = error; }

YGdiHandle GetStockObject(int which)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("GetStockObject", {which}))
        return Fail(YGdiHandle::None, kErrorInjected);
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
    if (it == s.objects.end() || it->second->kind == Kind::Dc || it->second->kind == Kind::Icon)
        return Fail(false, kErrorInvalidHandle);
    if (it->second->stock)
        return true;
    if (it->second->selections > 0)
        return Fail(false, kErrorInvalidParameter);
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
    if (dc != YGdiHandle::None && !s.Find<Dc>(dc, Kind::Dc))
        return Fail(YGdiHandle::None, kErrorInvalidHandle);
    auto context = std::make_unique<Dc>();
    context->bitmap = YGdiHandle(kDefaultBitmap);
    context->pen = YGdiHandle(kStockBlackPen);
    context->brush = YGdiHandle(kStockWhiteBrush);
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
    if (region == YGdiHandle::None) {
        context->clip.reset();
        return kSimpleRegion;
    }
    const Region* r = s.Find<Region>(region, Kind::Region);
    if (!r)
        return Fail(kRegionError, kErrorInvalidHandle);
    context->clip = r->bands;
    return RegionType(r->bands);
}

YGdiHandle CreatePen(int style, int width, YGdiColor color)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("CreatePen", {style, width, color}))
        return Fail(YGdiHandle::None, kErrorInjected);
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
    if (int64_t(bottom) - top > kEllipticRegionRowLimit)
        return Fail(YGdiHandle::None, kErrorNotEnoughMemory);
    auto region = std::make_unique<Region>();
    for (int64_t y = top; y < bottom; ++y) {
        Run run = RoundedRow(left, top, right, bottom, int64_t(right) - left,
                             int64_t(bottom) - top, y);
        if (!run.Empty())
            region->bands.AppendRows(int32_t(y), int32_t(y + 1),
                                     {{int32_t(run.left), int32_t(run.right)}});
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
    const Region* b = mode == kRgnCopy ? a : s.Find<Region>(source2, Kind::Region);
    if (!target || !a || !b)
        return Fail(kRegionError, kErrorInvalidHandle);
    if (mode < kRgnAnd || mode > kRgnCopy)
        return Fail(kRegionError, kErrorInvalidParameter);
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
    rects.clear();
    for (const YGdiBands::Band& band : r->bands.GetBands())
        for (const YGdiBands::Span& span : band.spans)
            rects.push_back({span.left, band.top, span.right, band.bottom});
    return true;
}

bool Rectangle(YGdiHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.Begin("Rectangle", {H(dc), left, top, right, bottom}))
        return Fail(false, kErrorInjected);
    Target t;
    if (!GetTarget(s, dc, t))
        return Fail(false, kErrorInvalidHandle);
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
                if ((a.y <= y) != (b.y <= y))
                    crossings.push_back(a.x + double(y - a.y) * (double(b.x) - a.x) /
                                                  (double(b.y) - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            // Pixel centres x with crossing[2k] <= x < crossing[2k + 1] are inside.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2)
                t.Fill(y, int64_t(std::ceil(crossings[i])), int64_t(std::ceil(crossings[i + 1])),
                       t.brush->pixel);
        }
    }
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
        if ((x + y) % 2 != 0)
            return;
        t.ForVisible(y, x, x + 1, [&](int64_t, int64_t) {
            WritePixel(*t.surface, x, y, ReadPixel(*t.surface, x, y) ^ 0x00FFFFFFu);
        });
    };
    int64_t left = rect.left;
    int64_t top = rect.top;
    int64_t right = int64_t(rect.right) - 1;
    int64_t bottom = int64_t(rect.bottom) - 1;
    int64_t width = t.surface->width;
    int64_t height = t.surface->height;
    for (int64_t y : {top, bottom}) {
        for (int64_t x = std::max<int64_t>(left, 0); x <= std::min(right, width - 1); ++x)
            invert(x, y);
        if (bottom == top)
            break;
    }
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
    YGdiColor result = kInvalidColor;
    t.ForVisible(y, x, int64_t(x) + 1, [&](int64_t, int64_t) {
        WritePixel(*t.surface, x, y, PixelOf(color));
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
    if (!GetTarget(s, dc, t) || !GetTarget(s, source, from))
        return Fail(false, kErrorInvalidHandle);
    if (rop != kSrcCopy)
        return Fail(false, kErrorInvalidParameter);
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
                for (int c = 0; c < 4; ++c)
                    out |= Div255(Channel(sp, c) * k + Channel(dp, c) * (255 - k)) << (8 * c);
                return out;
            }
            uint32_t scaled[4];
            for (int c = 0; c < 4; ++c)
                scaled[c] = k == 255 ? Channel(sp, c) : Div255(Channel(sp, c) * k);
            for (int c = 0; c < 4; ++c) {
                uint32_t v = scaled[c] + Div255(Channel(dp, c) * (255 - scaled[3]));
                out |= std::min<uint32_t>(v, 255) << (8 * c);
            }
            return out;
        });
    return true;
}

YGdiHandle CreateDIBSection(YGdiHandle dc, const YGdiBitmapInfo& info, uint32_t usage,
                            void** bits)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (bits)
        *bits = nullptr;
    if (s.Begin("CreateDIBSection", {H(dc), info.width, info.height, info.bitCount}))
        return Fail(YGdiHandle::None, kErrorInjected);
    if (info.size < 40 || info.planes != 1 || info.compression != kBiRgb ||
        usage != kDibRgbColors || info.height >= 0 || info.height == INT32_MIN)
        return Fail(YGdiHandle::None, kErrorInvalidParameter);
    auto bitmap = NewBitmap(info.width, -info.height, info.bitCount);
    if (!bitmap)
        return Fail(YGdiHandle::None, kErrorNotEnoughMemory);
    if (info.bitCount == 8) {
        uint32_t entries = info.colorsUsed == 0 ? 256 : std::min<uint32_t>(info.colorsUsed, 256);
        std::memcpy(bitmap->palette, info.colors, 4 * size_t(entries));
    }
    bitmap->bitsHandedOut = true;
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
    if (!bits || usage != kDibRgbColors || (info.bitCount != 32 && info.bitCount != 8) ||
        info.width != b->width || info.height != -int64_t(b->height) ||
        start >= uint32_t(b->height))
        return Fail(0, kErrorInvalidParameter);
    uint32_t rows = std::min<uint32_t>(lines, uint32_t(b->height) - start);
    size_t stride = (size_t(info.bitCount) * size_t(b->width) + 31) / 32 * 4;
    auto* out = static_cast<uint8_t*>(bits);
    bool grey = b->bitsPerPixel == 32;
    if (info.bitCount == 8) {
        for (int i = 0; i < 256; ++i)
            info.colors[i] = grey ? YGdiQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0}
                                  : YGdiQuad{b->palette[4 * i], b->palette[4 * i + 1],
                                             b->palette[4 * i + 2], b->palette[4 * i + 3]};
        info.colorsUsed = 256;
    }
    for (uint32_t r = 0; r < rows; ++r) {
        uint32_t y = start + r;
        uint8_t* row = out + size_t(r) * stride;
        const uint8_t* in = b->bits.get() + size_t(y) * size_t(b->stride);
        for (int32_t x = 0; x < b->width; ++x) {
            if (info.bitCount == 8) {
                uint32_t p = grey ? ReadPixel(*b, x, y) : 0;
                row[x] = grey ? uint8_t((Channel(p, 0) + Channel(p, 1) + Channel(p, 2)) / 3)
                              : in[x];
            } else {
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
    if (!mask || (info.color != YGdiHandle::None && !color))
        return Fail(YGdiHandle::None, kErrorInvalidHandle);
    auto icon = std::make_unique<Icon>();
    icon->isIcon = info.isIcon;
    icon->hotX = info.hotX;
    icon->hotY = info.hotY;
    icon->mask = CopyBitmap(*mask);
    if (color)
        icon->color = CopyBitmap(*color);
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
    return std::exchange(s.log, {});
}

void FailCall(const std::string& name, int skip, int times)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.failures[name] = {skip, times};
}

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
    return int(std::count_if(s.objects.begin(), s.objects.end(),
                             [](const auto& entry) { return !entry.second->stock; }));
}

} // namespace YGdi
