#pragma once
// Bitmaps of the platform: top-down pixel memory that the window backend shows and blends as it
// is, standing in for device-independent bitmap sections. A 32-bit bitmap holds B, G, R, A bytes
// per pixel; an 8-bit one holds indices into its 256-entry palette of the same 4-byte entries.
#include <cstdint>

struct YPlatformBitmap {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;     // 32 or 8
    int32_t stride;           // bytes per row: exactly width * bitsPerPixel / 8, rows are not padded
    uint8_t* bits;            // zeroed when the bitmap is made
    uint8_t palette[256 * 4]; // 8-bit bitmaps: B, G, R, A per entry
};

// The largest pixel count a bitmap may have, plus one; larger requests are refused.
constexpr int64_t kYPlatformBitmapPixelLimit = int64_t(1) << 30;

// A new bitmap, or null when it cannot be made: a side below 1, a pixel count of
// kYPlatformBitmapPixelLimit or more, a depth other than 32 or 8, or no memory. palette (1024
// bytes) is copied into an 8-bit bitmap; null leaves its entries zero.
YPlatformBitmap* YPlatformCreateBitmap(int32_t width, int32_t height, int32_t bitsPerPixel,
                                       const void* palette);
// Releases the bitmap and its pixel memory; null is ignored.
void YPlatformDeleteBitmap(YPlatformBitmap* bitmap) noexcept;
