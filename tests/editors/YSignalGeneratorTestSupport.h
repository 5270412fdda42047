#pragma once
// Helpers of the signal generator tests: the length of its tables and envelope points added in
// x order.
#include "editors/YEnvelopeData.h"
#include "editors/YSignalGenerator.h"

inline constexpr int kTableLength = YSignalGenerator::kLength;

// Adds p among the points in x order.
inline void AddPoint(YEnvelopeData& data, YEnvelopePoint* p)
{
    int i = 0;
    while (i < data.points.GetCount() && data.points[i]->x <= p->x)
        ++i;
    data.points.Insert(i, p);
}
