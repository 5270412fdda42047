#pragma once
// YBitmap: the picture of the system. 32-bit YColor pixels in rows from the top with a stride of
// exactly the width (pixel (x, y) is element y * width + x), or paletted: 256 YColor entries and one
// index byte per pixel, stride the width. A direct-access bitmap keeps its pixels in its system
// bitmap, the memory the window backend shows; a premultiplied copy for alpha blending is cached
// as the alpha system bitmap until the pixels change.
#include "core/YColor.h"
#include "core/YPoint.h"
#include "core/YSize.h"
#include "graphics/YBaseBitmap.h"
#include "graphics/YSysBitmap.h"
#include "io/resources/YResourceLibrary.h"

#include <cstdint>
#include <memory>

class YAlphaMask;
class YStream;
class YString;

// Images read from files (bitmaps and alpha masks) are at most this large: a header of a few bytes
// must not make the loader allocate gigabytes. Real pictures stay far below.
inline constexpr int32_t kYMaxLoadedSide = 16384;
inline constexpr int64_t kYMaxLoadedPixels = int64_t(1) << 26;
inline bool YIsLoadableImageSize(int64_t width, int64_t height)
{
    return width <= kYMaxLoadedSide && height <= kYMaxLoadedSide &&
           width * height <= kYMaxLoadedPixels;
}

// What a stream can still deliver, or -1 when it cannot tell (a compressed stream, a socket).
int64_t YRemainingStreamBytes(YStream& stream);

class YBitmap : public YBaseBitmap {
public:
    YBitmap() noexcept;
    YBitmap(int32_t width, int32_t height, bool direct);
    // A plain (never direct-access) copy of the image; the tagged slots are not copied.
    YBitmap(const YBitmap& source);
    YBitmap& operator=(const YBitmap&) = delete;
    ~YBitmap() override;

    // (Re)allocates a 32-bit bitmap. Nothing happens when the size is the current one and the
    // bitmap is not paletted; a side below 1 leaves it empty. New pixels are 0. A pixel count of
    // 2^30 or more throws "Out of memory."; with direct access a system bitmap that cannot be made
    // throws "Could not create system bitmap with direct access." and leaves the bitmap empty.
    void Create(YSize size, bool direct);
    // (Re)allocates a paletted direct-access bitmap with the 256 entries of palette (indices 0).
    // Nothing happens when the size is the current one and the bitmap is already paletted.
    void CreatePaletted(YSize size, const YColor* palette);
    // Releases both system bitmaps and the pixel memory; the bitmap becomes empty.
    void Free() noexcept;
    // Sets the fields of the empty bitmap without releasing anything.
    void InitEmpty() noexcept;
    // A deep copy of size, palette mode and pixels, never direct-access; the clip rectangle is the
    // whole bitmap. What this bitmap held before is released.
    virtual void CopyFrom(const YBitmap& source);
    // The mask becomes width x height with each pixel's alpha (a paletted pixel's entry's) as its
    // coverage (graphics/YBitmapConvert.cpp).
    virtual void ToAlphaMask(YAlphaMask& mask) const;
    // Takes over the other bitmap's size, mode, pixel memory and system bitmaps without copying,
    // releasing what this one held; the other is left empty.
    void TakeOver(YBitmap& other) noexcept;
    // Rescales the image to size (always direct-access afterwards); nothing at the current size.
    // The tagged slots stay.
    void Resize(YSize size);
    // This bitmap becomes the source rescaled to size by the bilinear stretched copy; at the
    // source's own size a plain copy. A paletted source is read through its palette.
    void ResizeFrom(const YBitmap& source, YSize size);

    // Clamps the rectangle into the bitmap; the direct system bitmap gets it unclamped.
    void SetClipRect(const YRect& clip) noexcept;
    void ResetClipRect() noexcept;

    // Whole-bitmap operations; a paletted bitmap flips its index rows and changes its palette.
    void FlipVertical() noexcept;
    void Invert() noexcept;
    void SetAlpha(uint8_t alpha) noexcept;
    void Fill(YColor color) noexcept;

    // A platform copy of the image kept as the direct system bitmap; a direct-access bitmap's own
    // system bitmap is returned as it is. Null for an empty bitmap or when it cannot be made.
    virtual YSysBitmap* CreateSysBitmap();
    // Makes the premultiplied copy (B, G, R each (channel * A) >> 8) kept as the alpha system
    // bitmap; throws "Could not create system bitmap with alpha." when it cannot be made.
    virtual YSysBitmap* CreateAlphaSysBitmap();
    virtual void ReleaseAlphaSysBitmap() noexcept;

    // Conversions from the device layer (graphics/YBitmapConvert.cpp). The bitmap becomes the
    // 32-bit pixels of a device-layer bitmap, made opaque when every alpha byte is 0; false, the
    // bitmap empty, when they cannot be read. The clip rectangle stays empty.
    bool LoadFromHBITMAP(const YGDIPreObject& bitmap);
    // The same from an icon's colour bitmap, with alpha 0 wherever the icon's mask is set; false,
    // the bitmap empty, for an icon without a colour bitmap or when it cannot be read.
    bool LoadFromIcon(YGdiHandle icon);

    // Colour adjustments (graphics/YBitmapAdjust.cpp). Contrast is scaled by 255 (255 keeps the
    // image), brightness is added in channel units; only the clip rectangle, not paletted bitmaps.
    void ChangeContrast(int32_t contrast, int32_t brightness) noexcept;
    // Saturation becomes addend + trunc(saturation * factor), clamped; every pixel or palette entry.
    void ChangeSaturation(int32_t addend, float factor) noexcept;
    // Recolours towards the colour's hue (and saturation), its alpha the strength; 0 changes nothing.
    void Colorize(YColor color) noexcept;
    void ColorizeWithSaturation(YColor color) noexcept;

    // Raster routines (defined in graphics/YBitmapRaster.h). The bilinear sample at a source
    // position 0 <= x <= width - 1, 0 <= y <= height - 1; a paletted bitmap samples its colours.
    YColor SampleBilinear(float x, float y) const noexcept;
    // Stretches the source positions (sx1, sy1)-(sx2, sy2) onto the inclusive destination
    // (x1, y1)-(x2, y2), endpoint to endpoint, inside the clip rectangle, applying op in its
    // source form to each bilinear sample.
    template <class Op>
    void StretchBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                    float sx1, float sy1, float sx2, float sy2, Op op) noexcept;

    // Image files (graphics/YBitmapPNG.cpp, graphics/YBitmapTGA.cpp).
    // Reads a PNG from the stream's position. Grey images become paletted with the grey ramp as
    // palette, palette images paletted (tRNS giving the entries' alpha), all others direct-access
    // 32-bit; deeper, shallower, interlaced and transparent-grey images are converted to that.
    // Any libpng error throws "Error loading a PNG file."; the stream's own failures pass on.
    void LoadPNG(YStream& stream);
    // LoadPNG of the file; the file is closed afterwards, also after a failure.
    void LoadPNGFile(const YString& path);
    // Writes 8-bit RGBA, or 8-bit palette with a tRNS chunk when an entry is not opaque, at
    // compression level 9. An empty bitmap throws "Empty image cannot be saved to PNG.".
    void SavePNG(YStream& stream);
    // SavePNG into a new (or emptied) file.
    void SavePNGFile(const YString& path);
    // Reads a TGA (raw or run-length encoded; colour-mapped, 8-bit grey, 16, 24 or 32 bits;
    // either row order). direct goes to Create for the 32-bit forms. A header or colour map it
    // cannot take throws "Invalid file contents. " with the reason (code 256); data ending early
    // throws "Could not read required data from stream.".
    void LoadTGA(YStream& stream, bool direct);
    // LoadTGA from a resource entry: a compressed one through its zlib stream, a stored one from
    // its memory stream, both from the entry's start.
    void LoadTGAFromResource(YResourceLibrary::Resource& resource, bool direct);

    // Drawing operations, defined in drawer/. Each template takes a pixel operator (YPixelOp<Op>
    // of one operation, or any type with the same Apply) and is made once per operator; every one
    // draws only inside the clip rectangle, and nothing into a paletted bitmap.
    // Unblended block fill and row copy (all four bytes).
    void FillSolid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, YColor color);
    void CopyRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                  int32_t sx, int32_t sy);
    // Fills and one-pixel outlines in the operator's colour at coverage 255.
    template <class Op> void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Op op);
    template <class Op> void Rectangle(const YRect& rect, Op op);
    template <class Op> void HorizontalLine(int32_t x1, int32_t y, int32_t x2, Op op);
    template <class Op> void VerticalLine(int32_t x, int32_t y1, int32_t y2, Op op);
    // The source rectangle repeated over the destination from the origin.
    template <class Op>
    void PatBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, Op op, int32_t originX,
                int32_t originY);
    // Clips a one-to-one copy against the clip rectangle and the source, moving the source point
    // along; true when nothing is left to draw.
    bool ClipBlitRect(YRect& rect, const YBaseBitmap& source, YPoint& sourcePoint) const;
    template <class Op>
    void BitBlt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                int32_t sx, int32_t sy, Op op);
    // The Copy member of BitBlt: colours kept, each alpha becomes (factor * (alpha + 1)) >> 8.
    void BitBltScaledAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                           int32_t sx, int32_t sy, uint8_t factor);
    template <class Op>
    void DrawAlphaMask(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YAlphaMask& mask,
                       int32_t sx, int32_t sy, Op op);
    // Stretched along one axis, the band of source rows (columns) repeated along the other.
    template <class Op>
    void StretchBltH(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                     float sx1, int32_t sy1, float sx2, int32_t sy2, Op op);
    template <class Op>
    void StretchBltV(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const YBitmap& source,
                     int32_t sx1, float sy1, int32_t sx2, float sy2, Op op);
    // Anti-aliased shapes.
    template <class Op> void LineAA(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Op op);
    template <class Op> void Circle(int32_t cx, int32_t cy, int32_t radius, Op op);
    template <class Op> void FillCircle(int32_t cx, int32_t cy, int32_t radius, Op op);
    bool ClipLineD(YPointD& p0, YPointD& p1) const;
    template <class Op> void LineD(double x0, double y0, double x1, double y1, Op op);
    // The double line from the current double point, which then moves to point.
    template <class Op> void LineToD(const YPointD& point, Op op);
    template <class Op>
    void RoundRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radius,
                        Op op);
    template <class Op>
    void FillRoundRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t radius, Op op);
    // The closed polygon through the points, at coverage 255.
    template <class Op> void FillPolygon(const YPointList& points, Op op);

    bool IsPaletted() const noexcept { return m_paletted != 0; }
    // The first pixel of a 32-bit bitmap; null when paletted or empty.
    YColor* GetPixels() const noexcept
    {
        return m_paletted ? nullptr : static_cast<YColor*>(m_block);
    }
    // The 256 entries and the index bytes of a paletted bitmap; null otherwise.
    YColor* GetPalette() const noexcept
    {
        return m_paletted ? static_cast<PaletteBlock*>(m_block)->palette : nullptr;
    }
    uint8_t* GetIndices() const noexcept
    {
        return m_paletted ? static_cast<PaletteBlock*>(m_block)->indices : nullptr;
    }
    // The colour of pixel (x, y) inside the bitmap: the palette entry of a paletted one.
    YColor GetColor(int32_t x, int32_t y) const noexcept
    {
        size_t at = size_t(y) * size_t(m_width) + size_t(x);
        return m_paletted ? GetPalette()[GetIndices()[at]] : GetPixels()[at];
    }
    YSysBitmap* GetSysBitmap() const noexcept { return m_directSys.get(); }
    YSysBitmap* GetAlphaSysBitmap() const noexcept { return m_alphaSys.get(); }

    // The drawer's current points (integer and double); nothing here reads or copies them.
    int32_t currentX = 0;
    int32_t currentY = 0;
    double currentXD = 0;
    double currentYD = 0;

private:
    // A paletted bitmap's pixel block: the palette, then where the index bytes are (in the
    // system bitmap, or right after this record in a copy's single block).
    struct PaletteBlock {
        YColor palette[256];
        uint8_t* indices;
    };

    // Whether the direct system bitmap holds the pixels (or index bytes) themselves.
    bool SysBitmapHoldsPixels() const noexcept;

    // Mixes every colour P with newColor(P) by the strength (graphics/YBitmapAdjust.cpp).
    template <class NewColor> void Recolour(uint8_t strength, NewColor newColor) noexcept;
    // Calls change on every pixel of a 32-bit bitmap, or on the 256 entries of a paletted one.
    template <class Change> void ForEachColor(Change change) noexcept
    {
        if (m_paletted) {
            for (YColor& entry : static_cast<PaletteBlock*>(m_block)->palette)
                change(entry);
            return;
        }
        auto* pixels = static_cast<YColor*>(m_block);
        size_t count = pixels ? size_t(m_width) * size_t(m_height) : 0;
        for (size_t i = 0; i < count; ++i)
            change(pixels[i]);
    }

    uint8_t m_paletted = 0;
    // YColor pixels, or a PaletteBlock. Owned unless it is the direct system bitmap's own bits.
    void* m_block = nullptr;
    std::unique_ptr<YSysBitmap> m_directSys;
    std::unique_ptr<YSysBitmap> m_alphaSys;
};
