#pragma once
// The device-context layer the graphics wrappers draw through: device contexts with selected
// bitmaps, pens, brushes and clip regions; top-down pixel-buffer bitmaps; regions; icons and
// cursors. Everything is drawn in software here; the window backend later shows the results.
// A call log and failure injection let tests see which calls were made and make any of them fail.
//
// Handles are small integers over records kept in one table under one lock. Every call records
// itself in the log (when logging is on) and then fails if a failure was injected for its name;
// a failing call sets the thread's last error and returns its failure value (none, false, 0).
//
// Pixels and the alpha byte:
// - Bitmaps hold 32-bit B, G, R, A pixels or 8-bit palette indices (palette entries B, G, R, A).
//   Rows are top-down and unpadded: a row is exactly width * bytes per pixel long, so a bitmap
//   whose index bytes live in such a bitmap can address them as y * width + x. Reading an 8-bit
//   bitmap gives the palette entry, all four bytes; writing one stores the nearest entry by B, G, R.
// - Pens, brushes and SetPixel take colours without alpha (0x00BBGGRR). Every pixel they draw is
//   written with alpha 255: callers only route opaque colours here, and a zero alpha would make
//   a drawn outline vanish wherever the bitmap is later blended by its alpha.
// - DrawFocusRect inverts B, G and R of every other outline pixel and leaves alpha as it is.
// - BitBlt and StretchBlt copy all four bytes; AlphaBlend blends all four (see AlphaBlend).
#include <cstdint>
#include <string>
#include <vector>

// Any object of this layer: device context, bitmap, pen, brush, region, icon or cursor.
enum class YGdiHandle : uint32_t { None = 0 };
// A window as the window system names it; Screen stands for the whole display.
enum class YGdiWindow : uintptr_t { Screen = 0 };
// A colour without alpha: 0x00BBGGRR, red in the low byte.
using YGdiColor = uint32_t;

struct YGdiPoint {
    int32_t x;
    int32_t y;
    bool operator==(const YGdiPoint&) const = default;
};

// Right and bottom exclusive, as every call of this layer takes its rectangles.
struct YGdiRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    bool operator==(const YGdiRect&) const = default;
};

// What GetObject reports of a bitmap. bits is null for a bitmap made by CreateCompatibleBitmap.
struct YGdiBitmapData {
    int32_t width;
    int32_t height;
    int32_t widthBytes;
    int32_t bitsPerPixel;
    void* bits;
};

struct YGdiQuad {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};

// Describes pixel rows for CreateDIBSection and GetDIBits. Only top-down rows (negative height),
// 32 or 8 bits per pixel and uncompressed data are taken.
struct YGdiBitmapInfo {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPixelsPerMeter = 0;
    int32_t yPixelsPerMeter = 0;
    uint32_t colorsUsed = 0;  // 0 counts as 256 for 8-bit rows
    uint32_t colorsImportant = 0;
    YGdiQuad colors[256] = {};
};

struct YGdiBlendFunction {
    uint8_t blendOp;
    uint8_t blendFlags;
    uint8_t sourceConstantAlpha;
    uint8_t alphaFormat;
};

struct YGdiIconInfo {
    bool isIcon = true;
    uint32_t hotX = 0;
    uint32_t hotY = 0;
    YGdiHandle mask = YGdiHandle::None;
    YGdiHandle color = YGdiHandle::None;  // None: a monochrome icon
};

// One logged call: its name and its arguments as numbers (handles by their values).
struct YGdiCall {
    std::string name;
    std::vector<int64_t> args;
};

// The largest pixel count a bitmap may have, plus one; larger requests are refused.
constexpr int64_t kYPlatformBitmapPixelLimit = int64_t(1) << 30;

namespace YGdi {

// Stock objects (GetStockObject); they are never deleted.
constexpr int kWhiteBrush = 0;
constexpr int kHollowBrush = 5;
constexpr int kBlackPen = 7;
constexpr int kNullPen = 8;

// Pen styles; other styles are refused.
constexpr int kPenSolid = 0;
constexpr int kPenNull = 5;

// Region types returned by CombineRgn and SelectClipRgn; kRegionError on failure.
constexpr int kRegionError = 0;
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kComplexRegion = 3;

// CombineRgn modes.
constexpr int kRgnAnd = 1;
constexpr int kRgnOr = 2;
constexpr int kRgnXor = 3;
constexpr int kRgnDiff = 4;
constexpr int kRgnCopy = 5;

constexpr uint32_t kSrcCopy = 0x00CC0020;  // the one raster operation of BitBlt and StretchBlt
constexpr uint32_t kDibRgbColors = 0;
constexpr uint32_t kBiRgb = 0;
constexpr uint8_t kAcSrcOver = 0;
constexpr uint8_t kAcSrcAlpha = 1;
constexpr YGdiColor kInvalidColor = 0xFFFFFFFF;

// Last-error values this layer sets.
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInjected = 31;  // a failure injected by a test

// The calling thread's last error.
uint32_t GetLastError() noexcept;
void SetLastError(uint32_t error) noexcept;

// Objects. Deleting a stock object does nothing and succeeds; deleting an object that is
// selected into a device context fails and leaves it alive.
YGdiHandle GetStockObject(int which);
bool DeleteObject(YGdiHandle object);
// Width, height, row length, depth and (for bitmaps made by CreateDIBSection) the bits.
bool GetObject(YGdiHandle bitmap, YGdiBitmapData& data);

// Device contexts. A memory context starts with a stock 1 x 1 bitmap, the black pen and the
// white brush selected and no clip region. A window's or the screen's context has no pixels:
// drawing on it succeeds and changes nothing (SetPixel answers kInvalidColor, and a blend from it
// fails).
YGdiHandle CreateCompatibleDC(YGdiHandle dc);
bool DeleteDC(YGdiHandle dc);
YGdiHandle GetDC(YGdiWindow window);
int ReleaseDC(YGdiWindow window, YGdiHandle dc);
// Selects a bitmap (memory contexts only, one context at a time), pen or brush; returns the
// object of that kind selected before, or None (last error set) on failure.
YGdiHandle SelectObject(YGdiHandle dc, YGdiHandle object);
// The context keeps its own copy of the region; None removes the clip region.
int SelectClipRgn(YGdiHandle dc, YGdiHandle region);

YGdiHandle CreatePen(int style, int width, YGdiColor color);
YGdiHandle CreateSolidBrush(YGdiColor color);

// Regions are kept as bands of rows with sorted spans of columns. Coordinates are taken as they
// are: a rectangle with right <= left or bottom <= top is empty.
YGdiHandle CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The pixels (x, y) of the box with ((x - cx) / rx)^2 + ((y - cy) / ry)^2 <= 1, where cx, cy
// is the centre of the box's pixels and rx, ry half its width and height.
YGdiHandle CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// A region of the rectangles at once, in the order GetRegionRects gives them: bands top to
// bottom that do not overlap, the rectangles of a band sharing its top and bottom and lying left
// to right without overlapping. Empty rectangles are skipped; any other order fails (invalid
// parameter). The cost is linear in the rectangles, where combining them one by one is not.
YGdiHandle ExtCreateRegion(const std::vector<YGdiRect>& rects);
// destination = source1 <mode> source2 (source2 is not read for kRgnCopy).
int CombineRgn(YGdiHandle destination, YGdiHandle source1, YGdiHandle source2, int mode);
bool PtInRegion(YGdiHandle region, int32_t x, int32_t y);
// One rectangle per span of every band, top to bottom, left to right.
bool GetRegionRects(YGdiHandle region, std::vector<YGdiRect>& rects);

// Shapes with the selected pen (outline) and brush (inside). A pen of width w > 1 stamps a
// w x w square centred on each outline pixel. The outline of a rectangle, ellipse or rounded
// rectangle is the set of its pixels that have a neighbour (left, right, above, below) outside
// it; a polygon's outline is its edges, vertex to vertex and back to the first, and its inside
// the pixels whose centres lie inside by the even-odd rule. With the null pen the brush fills
// every pixel of the shape.
bool Rectangle(YGdiHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool Ellipse(YGdiHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Corners are quarters of a width x height ellipse (each clamped to the rectangle's size).
bool RoundRect(YGdiHandle dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
               int32_t width, int32_t height);
bool Polygon(YGdiHandle dc, const YGdiPoint* points, int count);
bool DrawFocusRect(YGdiHandle dc, const YGdiRect& rect);
// The colour set, or kInvalidColor outside the bitmap or the clip region.
YGdiColor SetPixel(YGdiHandle dc, int32_t x, int32_t y, YGdiColor color);

// Copies (kSrcCopy only). Source pixels outside the source bitmap leave their destination
// pixels as they are.
bool BitBlt(YGdiHandle dc, int32_t x, int32_t y, int32_t width, int32_t height, YGdiHandle source,
            int32_t sourceX, int32_t sourceY, uint32_t rop);
// Nearest neighbour: destination column i takes source column sourceX + floor((2i + 1) *
// sourceWidth / (2 * width)), rows likewise. Sizes must be positive.
bool StretchBlt(YGdiHandle dc, int32_t x, int32_t y, int32_t width, int32_t height,
                YGdiHandle source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                int32_t sourceHeight, uint32_t rop);
// Source-over blending, stretched by nearest neighbour as StretchBlt. Sizes must be positive,
// the source rectangle inside the source bitmap and the operation kAcSrcOver. With the constant
// alpha k and each channel (B, G, R, A) divided with rounding, x / 255 = (x + 127) / 255:
// - alpha format 0: d = (s * k + d * (255 - k)) / 255;
// - kAcSrcAlpha (premultiplied 32-bit source): s' = s * k / 255 for all four channels (s' = s
//   when k is 255), then d = min(255, s' + d * (255 - s'.A) / 255).
bool AlphaBlend(YGdiHandle dc, int32_t x, int32_t y, int32_t width, int32_t height,
                YGdiHandle source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                int32_t sourceHeight, const YGdiBlendFunction& blend);

// Bitmaps. A DIB section's rows (see the top of this file) start zeroed; its colour table for
// 8-bit rows is the info's colours as they are. The device context argument is not used.
YGdiHandle CreateDIBSection(YGdiHandle dc, const YGdiBitmapInfo& info, uint32_t usage,
                            void** bits);
// A 32-bit bitmap of zeroed pixels whose bits are not handed out.
YGdiHandle CreateCompatibleBitmap(YGdiHandle dc, int32_t width, int32_t height);
// Reads rows start to start + lines - 1 of the bitmap, top-down, at info.bitCount bits into bits,
// each row padded to a multiple of 4 bytes; returns the rows read, 0 on failure. For 8-bit rows
// the info's colours receive the bitmap's palette, or for a 32-bit bitmap a grey ramp, its pixels
// then read as (B + G + R) / 3.
int GetDIBits(YGdiHandle dc, YGdiHandle bitmap, uint32_t start, uint32_t lines, void* bits,
              YGdiBitmapInfo& info, uint32_t usage);

// Icons and cursors keep copies of the bitmaps given; GetIconInfo hands out new copies that the
// caller deletes.
YGdiHandle CreateIconIndirect(const YGdiIconInfo& info);
bool GetIconInfo(YGdiHandle icon, YGdiIconInfo& info);
bool DestroyIcon(YGdiHandle icon);
bool DestroyCursor(YGdiHandle cursor);

// Test hooks. The log is kept only while logging is on.
void SetLogging(bool on);
// The calls logged since the last TakeLog, oldest first; the log is emptied.
std::vector<YGdiCall> TakeLog();
// The calls named name fail after skip further successful calls, times times (-1: always).
void FailCall(const std::string& name, int skip = 0, int times = 1);
// Logging off, log emptied, no failures injected.
void ResetTestHooks();
// Objects alive, stock objects not counted: a leak check.
int CountObjects();

} // namespace YGdi
