#pragma once
// Pixel and point-flag helpers shared by the envelope graph's sources.
#include "editors/YEnvelopeData.h"
#include "ui/YKeyCodes.h"

#include <algorithm>
#include <cmath>

namespace YEnvelopeGraphDetail {

// Pixel conversions: a value out of reach (or NaN) must never overflow an int.
inline int Trunc(double v)
{
    if (!(v == v))
        return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

inline int Round(double v)
{
    if (!(v == v))
        return 0;
    v = std::clamp(v, -1e9, 1e9);
    const double f = std::floor(v);
    return int(v - f >= 0.5 ? f + 1 : f);
}

inline bool Free(const YEnvelopePoint& p)
{
    return !(p.flags & (YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY));
}
inline bool Locked(const YEnvelopePoint& p)
{
    return (p.flags & YEnvelopePoint::kLocked) != 0;
}
inline bool FixedBoth(const YEnvelopePoint& p)
{
    const uint8_t both = YEnvelopePoint::kFixedX | YEnvelopePoint::kFixedY;
    return (p.flags & both) == both;
}

// The change d shortened so that v + d stays within lo..hi.
inline double Reduce(double v, double d, double lo, double hi)
{
    if (v + d > hi)
        d = hi - v;
    if (v + d < lo)
        d = lo - v;
    return d;
}

inline double Limit(double v, double lo, double hi)
{
    return std::clamp(v, lo, hi);
}

} // namespace YEnvelopeGraphDetail
