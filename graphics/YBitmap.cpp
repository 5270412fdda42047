/*
 * Manages the memory behind a picture and the system bitmaps that go with it. m_block points to
 * heap pixels, to the bits of the direct system bitmap, or to a palette record whose indices lie
 * in either place; Free asks SysBitmapHoldsPixels which case it has before releasing anything.
 * Create, CreatePaletted and CopyFrom free the old image first and set the size last, so a failed
 * allocation leaves an empty bitmap. The whole-bitmap edits end by dropping the cached alpha copy,
 * which would otherwise show the old pixels.
 */
#include "graphics/YBitmap.h"

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YTranslationTable.h"
#include "graphics/YBitmapRaster.h"
#include "graphics/YPixelOp.h"

#include <algorithm>
#include <cstring>

namespace {

// A block for pixelCount pixels of bytesPerPixel bytes after extra bytes. Sizes come from image
// files, so the count is bounded in 64 bits before anything is allocated.
void* AllocatePixelBlock(int64_t pixelCount, size_t bytesPerPixel, size_t extra)
{
    // The bound comes before the multiplication by bytesPerPixel, which could otherwise wrap to a
    // small size.
    if (pixelCount < 0 || pixelCount >= kYPlatformBitmapPixelLimit)
        YThrowOutOfMemory();
    return YAllocateMemory(size_t(pixelCount) * bytesPerPixel + extra);
}

[[noreturn]] void ThrowDirectAccessFailure()
{
    throw YException(YTranslate("Could not create system bitmap with direct access."));
}

// Wraps a DIB section as an owned system bitmap, deleting it if the wrapper cannot be made.
std::unique_ptr<YSysBitmap> WrapOwned(YGdiHandle section)
{
    try {
        return std::make_unique<YSysBitmap>(section, true);
    } catch (...) {
        YGdi::DeleteObject(section);
        throw;
    }
}

} // namespace

YBitmap::YBitmap() noexcept { InitEmpty(); }

YBitmap::YBitmap(int32_t width, int32_t height, bool direct)
{
    InitEmpty();
    Create({width, height}, direct);
}

YBitmap::YBitmap(const YBitmap& source) : YBaseBitmap()
{
    InitEmpty();
    CopyFrom(source);
}

YBitmap::~YBitmap() { Free(); }

// Drops m_block without releasing it, so the caller must have freed it or handed it on, as Free
// and TakeOver do. The constructors call this before there is a block.
void YBitmap::InitEmpty() noexcept
{
    m_width = 0;
    m_height = 0;
    m_clip = YRect();
    m_paletted = 0;
    m_block = nullptr;
    m_directSys.reset();
    m_alphaSys.reset();
}

bool YBitmap::SysBitmapHoldsPixels() const noexcept
{
    if (!m_directSys || !m_block)
        return false;
    // A paletted bitmap's m_block is its palette record, so the index pointer is compared instead.
    // After CreateSysBitmap on a plain bitmap the system bitmap has bits of its own, and the
    // result is false.
    const void* pixels = m_paletted ? static_cast<const void*>(GetIndices()) : m_block;
    return pixels == m_directSys->GetBits();
}

void YBitmap::Free() noexcept
{
    m_alphaSys.reset();
    // A plain bitmap given a system copy by CreateSysBitmap still owns its pixel block.
    bool pixelsInSys = SysBitmapHoldsPixels();
    // The test above reads the system bitmap's bits pointer, so it has to run before this reset.
    // Direct 32-bit pixels go away with the system bitmap, while a palette record is separate
    // memory and is released in either case.
    m_directSys.reset();
    if (m_block && (m_paletted || !pixelsInSys))
        YReleaseMemory(m_block);
    InitEmpty();
}

void YBitmap::Create(YSize size, bool direct)
{
    // An equal size keeps the old pixels and their storage; a caller that needs blank pixels must
    // clear them itself.
    if (size.width == m_width && size.height == m_height && !m_paletted)
        return;
    Free();
    if (size.width < 1 || size.height < 1)
        return;
    if (direct) {
        void* bits = nullptr;
        YGdiHandle section = YCreateDIBSection32(size.width, size.height, &bits);
        if (section == YGdiHandle::None)
            ThrowDirectAccessFailure();
        // m_block is set after the wrapper exists, so if wrapping throws, the bitmap is still
        // empty and does not point into a deleted section.
        m_directSys = WrapOwned(section);
        m_block = bits;
    } else {
        int64_t count = int64_t(size.width) * size.height;
        m_block = AllocatePixelBlock(count, sizeof(YColor), 0);
        std::memset(m_block, 0, size_t(count) * sizeof(YColor));
    }
    m_width = size.width;
    m_height = size.height;
    ResetClipRect();
}

void YBitmap::CreatePaletted(YSize size, const YColor* palette)
{
    if (size.width == m_width && size.height == m_height && m_paletted)
        return;
    Free();
    if (size.width < 1 || size.height < 1)
        return;
    // The record is heap memory while the index bytes live in the section. Until it is stored in
    // m_block, Free cannot find it, so each failure path below releases it itself.
    auto* block = static_cast<PaletteBlock*>(YAllocateMemory(sizeof(PaletteBlock)));
    void* bits = nullptr;
    YGdiHandle section = YCreateDIBSection8(size.width, size.height, &bits, palette);
    if (section == YGdiHandle::None) {
        YReleaseMemory(block);
        ThrowDirectAccessFailure();
    }
    try {
        m_directSys = WrapOwned(section);
    } catch (...) {
        YReleaseMemory(block);
        throw;
    }
    std::memcpy(block->palette, palette, sizeof block->palette);
    block->indices = static_cast<uint8_t*>(bits);
    m_block = block;
    m_paletted = 1;
    m_width = size.width;
    m_height = size.height;
    ResetClipRect();
}

void YBitmap::CopyFrom(const YBitmap& source)
{
    if (&source == this)
        return;
    Free();
    if (source.IsEmpty())
        return;
    size_t count = size_t(source.m_width) * size_t(source.m_height);
    if (source.m_paletted) {
        // One allocation holds the record followed by the indices, so Free releases both together.
        // With 8-byte pointers the record takes 256 * 4 + 8 = 1032 bytes, and a 10 x 10 copy 1132.
        auto* block = static_cast<PaletteBlock*>(
            AllocatePixelBlock(int64_t(count), 1, sizeof(PaletteBlock)));
        // Must point into this block; the source's own pointer would refer to memory that goes
        // away with the source.
        block->indices = reinterpret_cast<uint8_t*>(block + 1);
        std::memcpy(block->palette, source.GetPalette(), sizeof block->palette);
        std::memcpy(block->indices, source.GetIndices(), count);
        m_block = block;
    } else {
        m_block = AllocatePixelBlock(int64_t(count), sizeof(YColor), 0);
        std::memcpy(m_block, source.m_block, count * sizeof(YColor));
    }
    m_paletted = source.m_paletted;
    m_width = source.m_width;
    m_height = source.m_height;
    ResetClipRect();
}

void YBitmap::TakeOver(YBitmap& other) noexcept
{
    if (&other == this)
        return;
    Free();
    m_width = other.m_width;
    m_height = other.m_height;
    m_paletted = other.m_paletted;
    m_block = other.m_block;
    m_directSys = std::move(other.m_directSys);
    m_alphaSys = std::move(other.m_alphaSys);
    // Without this, the other bitmap's destructor would release the block that now belongs here.
    other.InitEmpty();
    ResetClipRect();
}

void YBitmap::ResizeFrom(const YBitmap& source, YSize size)
{
    // Free below would destroy the image still to be read, so rescaling a bitmap from itself goes
    // through the temporary in Resize.
    if (&source == this) {
        Resize(size);
        return;
    }
    Free();
    if (size.width == source.m_width && size.height == source.m_height) {
        CopyFrom(source);
        return;
    }
    Create(size, true);
    // Corners map to corners: widening 4 pixels to 7 lays source positions 0 to 3 over columns 0
    // to 6, a step of 0.5.
    StretchBlt(0, 0, size.width - 1, size.height - 1, source, 0.0f, 0.0f,
               float(source.m_width - 1), float(source.m_height - 1),
               YPixelOp<YColorOp::Copy>{{0, 0, 0, 255}});
}

void YBitmap::Resize(YSize size)
{
    if (size.width == m_width && size.height == m_height)
        return;
    YBitmap resized;
    resized.ResizeFrom(*this, size);
    TakeOver(resized);
}

void YBitmap::SetClipRect(const YRect& clip) noexcept
{
    // A rectangle beyond the bitmap comes out reversed, not moved inside: at width 100, columns
    // 120 to 150 become 120 to 99, an empty range.
    m_clip = {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, m_width - 1),
              std::min(clip.bottom, m_height - 1)};
    if (m_directSys)
        m_directSys->SetClipRect(clip);
}

void YBitmap::ResetClipRect() noexcept
{
    // For an empty bitmap this gives 0, 0, -1, -1, the empty rectangle.
    m_clip = {0, 0, m_width - 1, m_height - 1};
    if (m_directSys)
        m_directSys->SetClipRect(
            {0, 0, m_directSys->GetWidth() - 1, m_directSys->GetHeight() - 1});
}

void YBitmap::FlipVertical() noexcept
{
    if (IsEmpty())
        return;
    size_t rowBytes = size_t(m_width) * (m_paletted ? 1 : sizeof(YColor));
    auto* rows = m_paletted ? GetIndices() : static_cast<uint8_t*>(m_block);
    // Swaps rows in place from the outside in: at height 5, rows 0 and 4, then 1 and 3, while row
    // 2 stays.
    for (int32_t y = 0; y < m_height / 2; ++y) {
        uint8_t* top = rows + size_t(y) * rowBytes;
        std::swap_ranges(top, top + rowBytes, rows + size_t(m_height - 1 - y) * rowBytes);
    }
    ReleaseAlphaSysBitmap();
}

void YBitmap::Invert() noexcept
{
    // Alpha is left alone. In a paletted bitmap each entry is inverted once, however many pixels
    // use it.
    ForEachColor([](YColor& c) {
        c.B = uint8_t(255 - c.B);
        c.G = uint8_t(255 - c.G);
        c.R = uint8_t(255 - c.R);
    });
    ReleaseAlphaSysBitmap();
}

void YBitmap::SetAlpha(uint8_t alpha) noexcept
{
    ForEachColor([alpha](YColor& c) { c.A = alpha; });
    ReleaseAlphaSysBitmap();
}

void YBitmap::Fill(YColor color) noexcept
{
    // In a paletted bitmap every entry becomes the colour, so all pixels show it whatever their
    // index.
    ForEachColor([color](YColor& c) { c = color; });
    ReleaseAlphaSysBitmap();
}

YSysBitmap* YBitmap::CreateSysBitmap()
{
    if (IsEmpty())
        return nullptr;
    if (SysBitmapHoldsPixels())
        return m_directSys.get();
    // The result is a snapshot: m_block remains the image and later pixel changes do not reach the
    // copy, so each call makes a new one. If the section cannot be made, an earlier copy stays in
    // place.
    YGdiHandle section =
        m_paletted ? YCreateDIBSection8Copy(m_width, m_height, GetIndices(), GetPalette())
                   : YCreateDIBSection32Copy(m_width, m_height, m_block, int32_t(sizeof(YColor)));
    if (section == YGdiHandle::None)
        return nullptr;
    m_directSys = WrapOwned(section);
    return m_directSys.get();
}

YSysBitmap* YBitmap::CreateAlphaSysBitmap()
{
    ReleaseAlphaSysBitmap();
    void* bits = nullptr;
    YGdiHandle section = YCreateDIBSection32(m_width, m_height, &bits);
    if (section == YGdiHandle::None)
        throw YException(YTranslate("Could not create system bitmap with alpha."));
    auto* out = static_cast<YColor*>(bits);
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x) {
            // GetColor resolves palette entries, so the copy is 32-bit in both modes. A channel of
            // 200 at alpha 128 becomes 25600 >> 8 = 100.
            YColor c = GetColor(x, y);
            // Integer premultiplication: 255 at alpha 255 becomes 254.
            *out++ = {uint8_t((c.B * c.A) >> 8), uint8_t((c.G * c.A) >> 8),
                      uint8_t((c.R * c.A) >> 8), c.A};
        }
    m_alphaSys = WrapOwned(section);
    return m_alphaSys.get();
}

void YBitmap::ReleaseAlphaSysBitmap() noexcept
{
    m_alphaSys.reset();
}

YColor YBitmap::SampleBilinear(float x, float y) const noexcept
{
    if (IsEmpty())
        return {};
    // Colours are blended after the palette lookup, because an index halfway between two others
    // need not name a colour between theirs.
    if (m_paletted)
        return YSampleBilinear(YPalettedPixels{GetPalette(), GetIndices(), m_width}, m_width,
                               m_height, x, y);
    return YSampleBilinear(YDirectPixels{GetPixels(), m_width}, m_width, m_height, x, y);
}
