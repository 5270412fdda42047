/*
 * Creates and frees zero-filled bitmaps of 8 or 32 bits per pixel, returning null alike for
 * unsupported sizes and failed allocations.
 */
#include "platform/YPlatformBitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

YPlatformBitmap* YPlatformCreateBitmap(int32_t width, int32_t height, int32_t bitsPerPixel,
                                       const void* palette)
{
    if (width < 1 || height < 1 || (bitsPerPixel != 32 && bitsPerPixel != 8))
        return nullptr;
    // Sizes come from image files: the count is computed in 64 bits and bounded before allocating.
    int64_t pixels = int64_t(width) * height;
    if (pixels >= kYPlatformBitmapPixelLimit)
        return nullptr;
    auto* bitmap = new (std::nothrow) YPlatformBitmap{};
    if (!bitmap)
        return nullptr;
    bitmap->bits = static_cast<uint8_t*>(std::calloc(size_t(pixels), size_t(bitsPerPixel / 8)));
    if (!bitmap->bits) {
        // The struct exists already, so it is released before reporting failure.
        delete bitmap;
        return nullptr;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    // Bytes per row, without padding: a width of 10 at 32 bits gives 40.
    bitmap->stride = width * (bitsPerPixel / 8);
    // Copies the full palette size, so the caller's table must be at least that large.
    if (palette && bitsPerPixel == 8)
        std::memcpy(bitmap->palette, palette, sizeof bitmap->palette);
    return bitmap;
}

void YPlatformDeleteBitmap(YPlatformBitmap* bitmap) noexcept
{
    if (!bitmap)
        return;
    std::free(bitmap->bits);
    delete bitmap;
}
