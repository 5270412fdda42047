#pragma once
// a × b / c in 128 bits, truncated, clamped to 64 bits: shares of a length by ratio and exact
// products of coordinate differences, neither of which may overflow. 0 when c is 0, so a ratio sum
// of 0 shares nothing.
#include <algorithm>
#include <cstdint>
#include <limits>

inline int64_t YMulDiv(int64_t a, int64_t b, int64_t c) noexcept
{
    if (c == 0)
        return 0;
    const __int128 q = static_cast<__int128>(a) * b / c;
    return int64_t(std::clamp<__int128>(q, std::numeric_limits<int64_t>::min(),
                                        std::numeric_limits<int64_t>::max()));
}

// A 64-bit sum or product saturated into 32 bits, so that huge sizes from descriptions and
// styles never wrap to a negative extent.
inline int32_t YClampInt32(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}
