/*
 * Finds by bisection which interval of ascending grid values holds x, taking differences within
 * kEpsilon as equal; FindInterval settles two-value ranges and outside values before it bisects.
 */
#include "core/YListSort.h"

namespace YListSorting {

namespace {
constexpr double kEpsilon = YGridValueOrder::kEpsilon;
} // namespace

int FindInterval(const double* values, int first, int last, double x)
{
    if (last <= first)
        return -1;
    if (last == first + 1)
        return first;
    if (values[first] - x > kEpsilon)
        return first;  // x lies below the first value
    if (values[last] - x < -kEpsilon)
        return last - 1;  // x lies above the last value
    // An x equal to the last value bisects to last, which starts no interval, hence the clamp.
    return std::min(BisectInterval(values, first, last, x, false), last - 1);
}

int BisectInterval(const double* values, int first, int last, double x, bool upper)
{
    if (!(values[first] - x < -kEpsilon))
        return first;
    if (!(values[last] - x > kEpsilon))
        return last;
    int n = last - first + 1;
    while (last >= first) {
        // With values 0, 1, 2, 3, x 2.5 and a small epsilon, first moves to 1, then 2; the result
        // is 2, or 3 with upper.
        if (last == first + 1)
            return upper ? last : first;
        int mid = first + (n - 1) / 2;
        double d = values[mid] - x;
        if (d < -kEpsilon) {
            n = last - mid + 1;
            first = mid;
        } else if (d <= kEpsilon) {
            return mid;
        } else {
            n = n / 2 + n % 2;
            last = mid;
        }
    }
    return -1;
}

} // namespace YListSorting
