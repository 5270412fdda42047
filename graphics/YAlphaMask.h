#pragma once
// YAlphaMask: an 8-bit coverage image (255 fully covered), the form of glyphs and window shapes.
// It is kept in 16 x 16-pixel sectors, each one uniform value or a block of 256 values, so that
// empty and fully covered areas cost little; glyph masks also list their covered runs.
#include "core/YColor.h"
#include "core/YList.h"
#include "graphics/YBaseBitmap.h"

#include <cstdint>
#include <memory>

class YBitmap;
class YStream;
class YWin32Region;

// A run of non-zero coverage: row y, columns first to last (inclusive).
struct YAlphaMaskSpan {
    int32_t y;
    int32_t first;
    int32_t last;
    bool operator==(const YAlphaMaskSpan&) const = default;
};

class YAlphaMask : public YBaseBitmap {
public:
    struct Sector {
        uint8_t value = 0;                 // the coverage of all 256 pixels while there is no block
        std::unique_ptr<uint8_t[]> block;  // 256 values, byte (y & 15) * 16 + (x & 15)
    };

    // The sector counts are 16-bit: sides above this cannot be addressed.
    static constexpr int32_t kMaxSide = 32767 * 16;

    YAlphaMask() noexcept = default;
    ~YAlphaMask() override;

    // Releases the sectors and the span list; the mask becomes 0 x 0 with the empty clip rectangle.
    void Free() noexcept;
    // Free, then a width x height mask of uniform 0 sectors; a side below 1 leaves it empty. A side
    // above kMaxSide, or 2^30 pixels or more, throws "Out of memory.".
    void Create(int32_t width, int32_t height);

    // Coverage of a pixel inside the mask.
    uint8_t GetCoverage(int32_t x, int32_t y) const noexcept
    {
        const Sector& s = m_sectors[(y >> 4) * m_sectorsPerRow + (x >> 4)];
        return s.block ? s.block[(y & 15) * 16 + (x & 15)] : s.value;
    }
    // Stores a coverage; a uniform sector gets its block only when it receives a second value.
    void SetCoverage(int32_t x, int32_t y, uint8_t value);

    // Replaces the span list by the runs of non-zero coverage, by row, then column.
    void BuildSpans();
    // The bitmap becomes width x height (direct access) of the colour's B, G, R with alpha
    // (coverage * (alpha + 1)) >> 8.
    void ToBitmap(YBitmap& bitmap, YColor color) const;
    // The region becomes the pixels whose coverage is at least threshold. Failing device calls
    // throw "GDI operation error." (code 768).
    void CreateRegion(YWin32Region& region, uint8_t threshold) const;
    // Reads an alpha-mask file: width, height, 12 reserved bytes, the sectors (state 0 and a
    // value, or state 1 and 256 values) and "MASK". Short data throws the stream's read error,
    // other faults "Invalid file contents. " with the reason (code 256); the mask then keeps
    // what was read.
    void Load(YStream& stream);

    Sector* GetSectors() const noexcept { return m_sectors.get(); }
    int16_t GetSectorsPerRow() const noexcept { return m_sectorsPerRow; }
    int16_t GetSectorRows() const noexcept { return m_sectorRows; }
    // Null unless BuildSpans made it.
    const YList<YAlphaMaskSpan>* GetSpans() const noexcept { return m_spans.get(); }

private:
    std::unique_ptr<Sector[]> m_sectors;
    int16_t m_sectorsPerRow = 0;
    int16_t m_sectorRows = 0;
    std::unique_ptr<YList<YAlphaMaskSpan>> m_spans;
};
