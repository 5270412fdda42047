#pragma once
// YSize: a width and a height, and how to scale them into bounds keeping their proportion.
#include <algorithm>
#include <cstdint>

struct YSize {
    int32_t width = 0;
    int32_t height = 0;

    // The largest size of this proportion inside the bounds, each side truncated toward zero;
    // this size itself when a bound is not positive or a side is 0.
    YSize FitInto(int32_t widthBound, int32_t heightBound) const noexcept
    {
        if (widthBound <= 0 || heightBound <= 0 || width == 0 || height == 0)
            return *this;
        double scale =
            1.0 / std::max(double(width) / widthBound, double(height) / heightBound);
        return {int32_t(width * scale), int32_t(height * scale)};
    }
    bool operator==(const YSize&) const = default;
};
