/*
 * Clips one repeated axis to the target and its band to the source, and finds the band position to
 * start with.
 */
#include "drawer/YBitmapStretch.h"

#include <algorithm>

bool YClipRepeatAxis(int32_t clipFirst, int32_t clipLast, int32_t count, int32_t first,
                     int32_t last, int32_t s1, int32_t s2, YRepeatAxis& axis) noexcept
{
    if (first > last || s1 > s2 || count < 1)
        return false;
    // The band is measured from the unclipped first pixel, which may lie far outside.
    int64_t from = std::max<int64_t>(first, clipFirst);
    int64_t to = std::min<int64_t>(last, clipLast);
    int32_t bandFirst = std::max(s1, 0);
    int32_t bandLast = std::min(s2, count - 1);
    if (to < from || bandLast < bandFirst)
        return false;
    int64_t band = int64_t(bandLast) - bandFirst + 1;
    // With first -5, clipFirst 0 and band 2 ... 4, from is 0 and 5 % 3 is 2, so band row 4 lands
    // on pixel 0.
    axis = {int32_t(from), int32_t(to), bandFirst, bandLast,
            bandFirst + int32_t((from - first) % band)};
    return true;
}
