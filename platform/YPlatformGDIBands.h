#pragma once
// YGdiBands: a set of pixels as bands of whole rows, each band holding the sorted, disjoint,
// non-touching spans of columns its rows share. The form of the stand-in's regions and clip
// regions; a rectangle of any size is one band.
#include <cstdint>
#include <vector>

class YGdiBands {
public:
    struct Span {
        int32_t left;   // first column
        int32_t right;  // one past the last column
        bool operator==(const Span&) const = default;
    };
    struct Band {
        int32_t top;     // first row
        int32_t bottom;  // one past the last row
        std::vector<Span> spans;
    };

    // The pixels left <= x < right, top <= y < bottom; empty when right <= left or bottom <= top.
    static YGdiBands FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // a <mode> b for the modes 1 and, 2 or, 3 xor, 4 a without b; 5 copies a.
    static YGdiBands Combine(const YGdiBands& a, const YGdiBands& b, int mode);

    // Appends rows top..bottom - 1 holding spans (sorted, disjoint); rows must come in order.
    // A band equal to the last one and touching it extends it.
    void AppendRows(int32_t top, int32_t bottom, std::vector<Span> spans);

    bool IsEmpty() const noexcept { return m_bands.empty(); }
    bool Contains(int32_t x, int32_t y) const noexcept;
    // The spans of row y, or null when the row holds none.
    const std::vector<Span>* RowSpans(int32_t y) const noexcept;
    const std::vector<Band>& GetBands() const noexcept { return m_bands; }

private:
    std::vector<Band> m_bands;
};
