#pragma once
// YPoint and YPointD: a position in whole pixels and in double precision; YPointList, the point
// list of polylines and polygons.
#include "core/YListFwd.h"

#include <cstdint>

struct YPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const YPoint&) const = default;
};

struct YPointD {
    double x = 0;
    double y = 0;
    bool operator==(const YPointD&) const = default;
};

using YPointList = YList<YPoint>;
