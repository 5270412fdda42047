/*
 * Stores 8-bit coverage in 16 x 16 sectors and turns it into spans, bitmaps and window regions.
 * Create lays out uniform sectors, SetCoverage gives a sector its own block when it needs one, and
 * the conversions scan row by row through GetCoverage, which hides the form a sector has. Load
 * fills the same sectors straight from a stream. The span list is a snapshot: BuildSpans has to
 * run again after the coverage changes.
 */
#include "graphics/YAlphaMask.h"

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YTranslationTable.h"
#include "graphics/YBitmap.h"
#include "graphics/YGDIObject.h"
#include "io/streams/YStream.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// ReadUInt32 puts the first byte lowest, so 0x4D ('M') comes first and the stream holds the
// letters in reading order.
constexpr uint32_t kTerminator = 0x4B53414D;  // "MASK"

[[noreturn]] void ThrowInvalidFile(const char* reason)
{
    throw YException(YTranslate("Invalid file contents. ") + YTranslate(reason), Y_ERROR_STREAM);
}

// Read may deliver less than asked, so the loop requests the rest: with 256 wanted and 100
// received, it asks for 156 at offset 100. A result of 0 or less before count is reached is a read
// error.
void ReadRequired(YStream& stream, void* buffer, int count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    int got = 0;
    while (got < count) {
        int n = stream.Read(bytes + got, count - got);
        if (n <= 0)
            YThrowReadError();
        got += n;
    }
}

uint32_t ReadUInt32(YStream& stream)
{
    uint8_t b[4];
    ReadRequired(stream, b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Reads and drops the bytes, so short data is still reported. count may be at most 4, the size of
// the buffer.
void SkipBytes(YStream& stream, int count)
{
    uint8_t ignored[4];
    ReadRequired(stream, ignored, count);
}

[[noreturn]] void ThrowGDIError()
{
    throw YException(YTranslate("GDI operation error."), Y_ERROR_GDI);
}

} // namespace

YAlphaMask::~YAlphaMask() { Free(); }

void YAlphaMask::Free() noexcept
{
    m_sectors.reset();
    m_spans.reset();
    m_width = 0;
    m_height = 0;
    m_sectorsPerRow = 0;
    m_sectorRows = 0;
    m_clip = YRect();
}

void YAlphaMask::Create(int32_t width, int32_t height)
{
    Free();
    if (width < 1 || height < 1)
        return;
    // The product is formed in 64 bits because two permitted sides can exceed 32 bits when
    // multiplied.
    if (width > kMaxSide || height > kMaxSide || int64_t(width) * height >= int64_t(1) << 30)
        YThrowOutOfMemory();
    // Rounds up, so a partly used edge sector is stored whole: width 17 gives (17 + 15) >> 4 = 2.
    // kMaxSide gives 32767, the most an int16_t holds.
    int16_t perRow = int16_t((width + 15) >> 4);
    int16_t rows = int16_t((height + 15) >> 4);
    m_sectors = std::make_unique<Sector[]>(size_t(perRow) * size_t(rows));
    m_sectorsPerRow = perRow;
    m_sectorRows = rows;
    m_width = width;
    m_height = height;
    m_clip = {0, 0, width - 1, height - 1};
}

void YAlphaMask::SetCoverage(int32_t x, int32_t y, uint8_t value)
{
    // With 4 sectors per row, pixel (20, 35) is in sector 2 * 4 + 1 = 9, at byte 3 * 16 + 4 = 52
    // of its block. Coordinates are not checked and must lie inside the mask.
    Sector& s = m_sectors[(y >> 4) * m_sectorsPerRow + (x >> 4)];
    if (!s.block) {
        if (value == s.value)
            return;
        s.block = std::make_unique<uint8_t[]>(256);
        // The other 255 pixels must keep the coverage they had while the sector was uniform.
        std::memset(s.block.get(), s.value, 256);
    }
    s.block[(y & 15) * 16 + (x & 15)] = value;
}

void YAlphaMask::BuildSpans()
{
    m_spans = std::make_unique<YList<YAlphaMaskSpan>>();
    for (int32_t y = 0; y < m_height; ++y) {
        int32_t x = 0;
        while (x < m_width) {
            if (GetCoverage(x, y) == 0) {
                ++x;
                continue;
            }
            int32_t first = x;
            int32_t end = first + 1;
            while (end < m_width && GetCoverage(end, y) != 0)
                ++end;
            // end is the first column past the run: coverage 0, 9, 9, 0 gives first 1, end 3 and
            // the span 1 to 2.
            m_spans->Add({y, first, end - 1});
            x = end;
        }
    }
}

void YAlphaMask::ToBitmap(YBitmap& bitmap, YColor color) const
{
    bitmap.Create({m_width, m_height}, true);
    // At an unchanged size Create keeps the bitmap, so its blending copy would be stale.
    bitmap.ReleaseAlphaSysBitmap();
    YColor* pixels = bitmap.GetPixels();
    if (!pixels)
        return;
    // With the added 1, alpha 255 gives weight 256 and leaves coverage unchanged after the shift;
    // alpha 127 gives 128 and turns 200 into 100.
    uint32_t weight = uint32_t(color.A) + 1;
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            *pixels++ = {color.B, color.G, color.R, uint8_t((GetCoverage(x, y) * weight) >> 8)};
}

void YAlphaMask::CreateRegion(YWin32Region& region, uint8_t threshold) const
{
    // One pass over the rows gathers the runs at or above the threshold; rows with the same runs
    // share one band. The region is then made from those rectangles at once: cutting them one by
    // one rebuilds the whole region per run, which a shape of many small runs cannot afford.
    using Runs = std::vector<std::pair<int32_t, int32_t>>;
    std::vector<YGdiRect> rects;
    Runs pending;
    int32_t pendingTop = 0;
    // Closes the band of equal rows that began at pendingTop; right and bottom are exclusive. A
    // run in columns 3 to 6 on rows 2 to 4 becomes the rectangle 3, 2, 7, 5.
    auto flushPending = [&](int32_t bottom) {
        for (const auto& [left, right] : pending)
            rects.push_back({left, pendingTop, right, bottom});
    };
    Runs row;
    for (int32_t y = 0; y < m_height; ++y) {
        row.clear();
        for (int32_t x = 0; x < m_width;) {
            if (GetCoverage(x, y) < threshold) {
                ++x;
                continue;
            }
            int32_t left = x;
            while (x < m_width && GetCoverage(x, y) >= threshold)
                ++x;
            row.emplace_back(left, x);
        }
        if (row != pending) {
            flushPending(y);
            // The old runs land in row, which is cleared before the next scan.
            std::swap(pending, row);
            pendingTop = y;
        }
    }
    // No further row follows to end the last band, so it is closed here.
    flushPending(m_height);
    YGdiHandle handle = YGdi::ExtCreateRegion(rects);
    if (handle == YGdiHandle::None)
        ThrowGDIError();
    region = YWin32Region(handle);
}

void YAlphaMask::Load(YStream& stream)
{
    uint32_t width = ReadUInt32(stream);
    uint32_t height = ReadUInt32(stream);
    SkipBytes(stream, 2);
    SkipBytes(stream, 2);
    SkipBytes(stream, 4);
    SkipBytes(stream, 4);
    // Sizes from a file are checked before anything is allocated: at most kMaxSide per side (what
    // the sector counts address), the pixels of a loaded image, and no more sectors than the
    // stream still holds (each takes at least its 4-byte state).
    const uint64_t sectors = (uint64_t(width) + 15) / 16 * ((uint64_t(height) + 15) / 16);
    // Taken after the 20 header bytes, so they do not count as room for sectors. A 64 x 32 mask
    // has 4 * 2 = 8 sectors and needs at least 32 bytes; a result of -1 skips that test.
    const int64_t remaining = YRemainingStreamBytes(stream);
    if (width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide) ||
        uint64_t(width) * height > uint64_t(kYMaxLoadedPixels) ||
        (remaining >= 0 && sectors * 4 > uint64_t(remaining)))
        throw YException(YTranslate("Invalid file contents."), Y_ERROR_STREAM);
    // A failure before this point leaves the old mask untouched; Create discards it.
    Create(int32_t(width), int32_t(height));
    size_t count = size_t(m_sectorsPerRow) * size_t(m_sectorRows);
    for (size_t i = 0; i < count; ++i) {
        Sector& s = m_sectors[i];
        uint32_t state = ReadUInt32(stream);
        if (state == 0) {
            // The value takes four bytes in the stream, of which the lowest is kept.
            s.value = uint8_t(ReadUInt32(stream));
        } else if (state == 1) {
            s.block = std::make_unique<uint8_t[]>(256);
            std::memset(s.block.get(), s.value, 256);
            // Edge sectors also carry all 256 bytes, including those for pixels outside the mask.
            ReadRequired(stream, s.block.get(), 256);
        } else {
            ThrowInvalidFile("Invalid sector state.");
        }
    }
    if (ReadUInt32(stream) != kTerminator)
        ThrowInvalidFile("No alpha mask terminator found.");
}
