#pragma once
// The records behind the device layer's handles, the one table that holds them under its lock,
// and the pixel access its parts share. Only platform/ includes this.
#include "platform/YPlatformGDI.h"
#include "platform/YPlatformGDIBands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace YGdiDetail {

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

// Pixel memory of deleted bitmaps, kept for the next bitmap of the same byte size: a window
// closed and made again (a dialog shown twice) would otherwise map, fault in and give back
// megabytes of fresh memory each time. Bounded in blocks and bytes; the oldest go first.
class PixelBlockCache {
public:
    static constexpr size_t kMinBytes = size_t(16) << 10;
    static constexpr size_t kMaxBytes = size_t(16) << 20;
    static constexpr size_t kMaxBlocks = 64;

    PixelBlockCache() = default;
    PixelBlockCache(const PixelBlockCache&) = delete;
    PixelBlockCache& operator=(const PixelBlockCache&) = delete;
    ~PixelBlockCache();

    // A zeroed block of exactly bytes from the kept ones, else null.
    uint8_t* Take(size_t bytes) noexcept;
    // Keeps the block (from the C allocator) or frees it. Under AddressSanitizer a kept block is
    // poisoned, so a use after DeleteObject is still reported.
    void Keep(uint8_t* block, size_t bytes) noexcept;

private:
    struct Block {
        uint8_t* bytes;
        size_t size;
    };
    static void Release(const Block& block) noexcept;

    std::mutex m_mutex;
    std::vector<Block> m_blocks;  // oldest first
    size_t m_total = 0;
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

struct Failure {
    int skip;
    int times;
};

struct State {
    std::mutex mutex;
    PixelBlockCache pixelBlocks;  // outlives the objects, which are destroyed first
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

State& GetState();
// The calling thread's last error.
uint32_t& LastError() noexcept;

inline int64_t H(YGdiHandle handle) { return int64_t(uint32_t(handle)); }

// Sets the last error and returns the failure value.
template <class T> T Fail(T value, uint32_t error)
{
    LastError() = error;
    return value;
}

// 0x00BBGGRR to an opaque B | G << 8 | R << 16 | A << 24 pixel, and back (alpha dropped).
uint32_t PixelOf(YGdiColor color) noexcept;
YGdiColor ColorOf(uint32_t pixel) noexcept;
inline uint32_t Channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

// A zeroed bitmap, or null for a side below 1, another depth, 2^30 pixels or more, no memory.
std::unique_ptr<Bitmap> NewBitmap(int32_t width, int32_t height, int32_t bitsPerPixel);
std::unique_ptr<Bitmap> CopyBitmap(const Bitmap& source);

inline bool Inside(const Bitmap& b, int64_t x, int64_t y) noexcept
{
    return x >= 0 && y >= 0 && x < b.width && y < b.height;
}
// The pixel (an 8-bit bitmap's palette entry) at a point inside the bitmap.
inline uint32_t ReadPixel(const Bitmap& b, int64_t x, int64_t y) noexcept
{
    const uint8_t* row = b.bits.get() + size_t(y) * size_t(b.stride);
    const uint8_t* at = b.bitsPerPixel == 8 ? b.palette + 4 * row[x] : row + 4 * size_t(x);
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    return pixel;
}
// Stores a pixel; an 8-bit bitmap stores its nearest palette entry by B, G, R.
void WritePixel(Bitmap& b, int64_t x, int64_t y, uint32_t pixel) noexcept;

// Columns left..right - 1 of one row of a shape; empty when right <= left.
struct Run {
    int64_t left = 0;
    int64_t right = 0;
    bool Empty() const { return right <= left; }
};

// Row y of the rectangle left..right - 1, top..bottom - 1 whose corners are quarters of a
// cornerWidth x cornerHeight ellipse (0 for square corners; the box itself for an ellipse).
Run RoundedRow(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t cornerWidth,
               int64_t cornerHeight, int64_t y);

} // namespace YGdiDetail
