#pragma once
// YRect: the rectangle of drawing and layout, every edge inclusive (right - left + 1 columns).
#include <algorithm>
#include <cstdint>

struct YRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;  // the default is the canonical empty rectangle {0, 0, -1, -1}
    int32_t bottom = -1;

    bool IsEmpty() const noexcept { return right < left || bottom < top; }
    bool Contains(int32_t x, int32_t y) const noexcept
    {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    // The common part of a and b; empty when they do not overlap.
    static YRect Intersect(const YRect& a, const YRect& b) noexcept
    {
        return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    }
    bool operator==(const YRect&) const = default;
};
