/*
 * Stretches a table by stepping through the source in equal fractions, and rescales one by its
 * smallest and largest value.
 */
#include "editors/YTableResample.h"

#include "editors/YVectorOps.h"

#include <cmath>

void YResampleTable(float* dst, int N, const float* src, int M)
{
    if (N < 1 || M < 1)
        return;
    // A single source point has no interval to interpolate in, and N == 1 would divide by zero
    // below.
    if (M == 1 || N == 1) {
        YSignalFill(dst, N, src[0]);
        return;
    }
    if (N == M) {
        YSignalCopy(dst, src, N);
        return;
    }
    dst[0] = src[0];
    dst[N - 1] = src[M - 1];
    // 3 points onto 5 give a step of 0.5: dst[1] lies halfway between src[0] and src[1], and
    // dst[2] is src[1].
    long double step = (long double)(M - 1) / (N - 1);
    long double p = 0;
    for (int i = 1; i <= N - 2; ++i) {
        p += step;
        // The accumulated position may creep past the last interval; k + 1 stays a point.
        int k = int(p);
        if (k > M - 2)
            k = M - 2;
        long double r = p - k;
        if (r > 1)
            r = 1;
        dst[i] = float((1 - r) * src[k] + r * src[k + 1]);
    }
}

void YNormalizeToUnitRange(const float* src, float* dst, int n)
{
    float lo, hi;
    YSignalMinMax(src, n, &lo, &hi);
    if (std::fabs(double(hi) - lo) < 1e-20)
        return;
    if (src != dst)
        YSignalCopy(dst, src, n);
    // 2, 4, 6 becomes 0, 2, 4 and then, times 0.25, 0, 0.5, 1.
    YSignalOffset(dst, n, -lo);
    YVectorScale(dst, n, float(1.0 / (double(hi) - lo)));
}
