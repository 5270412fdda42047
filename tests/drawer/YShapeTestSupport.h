#pragma once
// Helpers of the shape tests: a routine run with the recording operator on a bitmap of a given
// size and clip, and its plots by pixel.
#include "tests/drawer/YDrawerTestSupport.h"

#include <map>
#include <utility>
#include <vector>

// The plots of draw(bitmap, op) with the recording operator, in order.
template <class Draw>
std::vector<Plot> Recorded(int width, int height, const YRect& clip, Draw draw)
{
    YBitmap bitmap(width, height, false);
    bitmap.SetClipRect(clip);
    std::vector<Plot> plots;
    draw(bitmap, RecordingOp{&plots});
    return plots;
}

template <class Draw> std::vector<Plot> Recorded(int width, int height, Draw draw)
{
    return Recorded(width, height, {0, 0, width - 1, height - 1}, draw);
}

// Every coverage each pixel received, in order.
using CoverageMap = std::map<std::pair<int, int>, std::vector<int>>;

inline CoverageMap ByPixel(const std::vector<Plot>& plots)
{
    CoverageMap map;
    for (const Plot& p : plots)
        map[{p.x, p.y}].push_back(p.coverage);
    return map;
}

// The one coverage of (x, y); -1 when it was not drawn, -2 when it was drawn more than once.
inline int CoverageOf(const CoverageMap& map, int x, int y)
{
    auto found = map.find({x, y});
    if (found == map.end())
        return -1;
    return found->second.size() == 1 ? found->second[0] : -2;
}

// The plots that fall inside rect, in order.
inline std::vector<Plot> Inside(const std::vector<Plot>& plots, const YRect& rect)
{
    std::vector<Plot> inside;
    for (const Plot& p : plots)
        if (rect.Contains(p.x, p.y))
            inside.push_back(p);
    return inside;
}
