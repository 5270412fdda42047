/*
 * Holds the shared state of the device layer and the pixel work beneath its drawing calls:
 * creating, copying and writing bitmaps, converting colours and computing rows of rounded shapes.
 * NewBitmap asks the state's block cache for memory before it allocates, and CopyBitmap goes
 * through NewBitmap. Under AddressSanitizer the cached blocks are poisoned, so they must be
 * unpoisoned before reuse or release. The cache locks a mutex of its own.
 */
#include "platform/YPlatformGDIObjects.h"
#include "platform/YPlatformSanitizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if Y_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace YGdiDetail {

namespace {

// Kept pixel blocks are off limits to everyone until handed out again.
void Poison([[maybe_unused]] const uint8_t* bytes, [[maybe_unused]] size_t size) noexcept
{
#if Y_ASAN
    ASAN_POISON_MEMORY_REGION(bytes, size);
#endif
}

void Unpoison([[maybe_unused]] const uint8_t* bytes, [[maybe_unused]] size_t size) noexcept
{
#if Y_ASAN
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#endif
}

// One value per thread, so a failure on one thread does not overwrite another's.
thread_local uint32_t t_lastError = 0;

} // namespace

State& GetState()
{
    static State state;
    return state;
}

PixelBlockCache::~PixelBlockCache()
{
    for (const Block& block : m_blocks)
        Release(block);
}

void PixelBlockCache::Release(const Block& block) noexcept
{
    // The block must be accessible again before it goes back to the allocator.
    Unpoison(block.bytes, block.size);
    std::free(block.bytes);
}

uint8_t* PixelBlockCache::Take(size_t bytes) noexcept
{
    uint8_t* block = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Searches from the newest block back and accepts only an exact size, so a block is always
        // reused at the size it was kept with.
        for (size_t i = m_blocks.size(); i-- > 0;) {
            if (m_blocks[i].size != bytes)
                continue;
            block = m_blocks[i].bytes;
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
            m_total -= bytes;
            Unpoison(block, bytes);
            break;
        }
    }
    // The block is ours once out of the list: zeroing up to 16 MB keeps no other thread waiting
    // for the cache.
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

void PixelBlockCache::Keep(uint8_t* block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kMinBytes || bytes > kMaxBytes) {
        std::free(block);
        return;
    }
    std::lock_guard lock(m_mutex);
    try {
        // Growing the list can throw, and the function is noexcept and already owns the block, so
        // on failure it frees it.
        m_blocks.push_back({block, bytes});
    } catch (...) {
        std::free(block);
        return;
    }
    m_total += bytes;
    Poison(block, bytes);
    size_t drop = 0;
    // Drops the oldest blocks first. A single block is at most kMaxBytes, so the byte limit alone
    // never drops the one just added.
    while (m_blocks.size() - drop > kMaxBlocks || m_total > kMaxBytes) {
        Release(m_blocks[drop]);
        m_total -= m_blocks[drop].size;
        ++drop;
    }
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + std::ptrdiff_t(drop));
}

uint32_t& LastError() noexcept { return t_lastError; }

uint32_t PixelOf(YGdiColor color) noexcept
{
    // Swaps the lowest and third bytes and sets the top one: 0x000000FF becomes 0xFFFF0000.
    // ColorOf swaps them back and clears the top byte.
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
    const size_t bytes = size_t(pixels) * size_t(bitsPerPixel / 8);
    uint8_t* block = GetState().pixelBlocks.Take(bytes);
    // Zeroed either way, by Take or by calloc, so a new bitmap never shows old pixels.
    bitmap->bits.reset(block ? block : static_cast<uint8_t*>(std::calloc(bytes, 1)));
    if (!bitmap->bits)
        return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    // Rows are packed without padding, so stride * height is exactly the size allocated above and
    // copied in CopyBitmap.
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
        // Strictly less, so the lowest index wins among equally near entries.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uint8_t(best);
}

void WritePixel(Bitmap& b, int64_t x, int64_t y, uint32_t pixel) noexcept
{
    // x and y are not tested here; the caller must keep them inside the bitmap.
    uint8_t* row = b.bits.get() + size_t(y) * size_t(b.stride);
    if (b.bitsPerPixel == 8)
        row[x] = NearestEntry(b, pixel);
    else
        std::memcpy(row + 4 * size_t(x), &pixel, 4);
}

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
    // Rows between the corner centres get 0 and so the full width.
    double dy = y < centreTop ? y - centreTop : (y > centreBottom ? y - centreBottom : 0.0);
    double q = 1.0 - (dy / ry) * (dy / ry);
    if (q < 0)
        return {};
    // The small addition keeps pixels lying exactly on the ellipse inside.
    double half = rx * std::sqrt(q) + 1e-9;
    // For a 4 x 4 ellipse at 0 the centres are 1.5. Row 0 has dy = -1.5 and half about 1.32,
    // giving columns 1..3; row 1 has half about 1.94, giving 0..4 after the limits below.
    Run run{int64_t(std::ceil(centreLeft - half)), int64_t(std::floor(centreRight + half)) + 1};
    run.left = std::max(run.left, left);
    run.right = std::min(run.right, right);
    return run;
}

} // namespace YGdiDetail
