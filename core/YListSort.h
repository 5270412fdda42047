#pragma once
// Orderings of sorted lists and the sorting and searching algorithms behind YList's operations.
// An ordering returns a negative number, 0 or a positive number as its first argument (an
// element) sorts before, together with or after its second (an element or a search key).
#include "core/YString.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// Texts order by YString::CompareNoCase over their whole length, numbers by their difference.
inline int YCompare(const YString& a, const YString& b) { return YString::CompareNoCase(a, b); }
template <class T> requires std::is_arithmetic_v<T> int YCompare(T a, T b)
{
    return (a > b) - (a < b);
}

// The ordering lists use unless told otherwise: YCompare of the elements, or of the objects a
// pointer list points at. Record types add their own YCompare overloads.
struct YDefaultOrder {
    template <class A, class B> int operator()(const A& a, const B& b) const
    {
        if constexpr (std::is_pointer_v<A> && std::is_pointer_v<B>)
            return YCompare(*a, *b);
        else if constexpr (std::is_pointer_v<A>)
            return YCompare(*a, b);
        else
            return YCompare(a, b);
    }
};

// Grid values: values closer than kEpsilon are equal.
struct YGridValueOrder {
    static constexpr double kEpsilon = 1e-50;
    int operator()(double a, double b) const
    {
        double d = a - b;
        return d > kEpsilon ? 1 : d < -kEpsilon ? -1 : 0;
    }
};

namespace YListSorting {

// Short ranges: moves the maximum (the first of equal maxima) to the end, range by range.
template <class T, class Order> void SelectionSort(T* data, int lo, int hi, Order& order)
{
    for (; hi > lo; --hi) {
        int max = lo;
        for (int k = lo + 1; k <= hi; ++k)
            if (order(data[k], data[max]) > 0)
                max = k;
        if (max != hi)
            std::swap(data[max], data[hi]);
    }
}

// Quicksort with the median of three as pivot; ranges below 8 elements end in SelectionSort.
// The smaller part is sorted by recursion and the larger by the loop, so the depth stays
// logarithmic; the parts are disjoint, so the order of sorting them does not change the result.
template <class T, class Order> void QuickSort(T* data, int lo, int hi, Order& order)
{
    auto greater = [&](int a, int b) { return order(data[a], data[b]) > 0; };
    auto swap = [&](int a, int b) { std::swap(data[a], data[b]); };
    while (hi - lo + 1 >= 8) {
        int mid = lo + (hi - lo) / 2;
        if (greater(lo, hi))
            swap(lo, hi);
        if (greater(lo, mid))
            swap(lo, mid);
        if (greater(mid, hi))
            swap(mid, hi);

        int i = lo, j = hi;
        for (;;) {
            if (i < mid)
                do ++i; while (i < mid && !greater(i, mid));
            if (i >= mid)
                do ++i; while (i <= hi && !greater(i, mid));
            do --j; while (j > mid && greater(j, mid));
            if (j < i)
                break;
            swap(i, j);
            if (mid == j)
                mid = i;  // the pivot moved
        }
        // Elements equal to the pivot just below i are in place already: leave them out.
        ++j;
        if (mid < j)
            do --j; while (j > mid && order(data[j], data[mid]) == 0);
        if (mid >= j)
            do --j; while (j > lo && order(data[j], data[mid]) == 0);

        if (j - lo < hi - i) {
            QuickSort(data, lo, j, order);
            lo = i;
        } else {
            QuickSort(data, i, hi, order);
            hi = j;
        }
    }
    SelectionSort(data, lo, hi, order);
}

// Cocktail-shaker sort: stable, and one pass over a list already in order.
template <class T, class Order> void BubbleSort(T* data, int count, Order& order)
{
    auto pass = [&](int from, int to, int step) {
        bool swapped = false;
        for (int i = from; i != to; i += step) {
            if (order(data[i - 1], data[i]) > 0) {
                std::swap(data[i - 1], data[i]);
                swapped = true;
            }
        }
        return swapped;
    };
    while (count > 1 && pass(1, count, 1) && pass(count - 1, 0, -1)) {
    }
}

// Index of an element in first..last equal to key, or -1; probes the lower middle.
template <class T, class Key, class Order>
int BinarySearch(const T* data, int first, int last, const Key& key, Order& order)
{
    while (last >= first) {
        int n = last - first + 1;
        if (n == 1)
            return order(data[first], key) == 0 ? first : -1;
        int mid = first + (n - 1) / 2;
        int c = order(data[mid], key);
        if (c == 0)
            return mid;
        if (c < 0)
            first = mid + 1;
        else
            last = mid - 1;
    }
    return -1;
}

// The place of a sorted insert: the first element that does not sort before element.
template <class T, class Order> int InsertionPoint(const T* data, int count, const T& element,
                                                  Order& order)
{
    return int(std::partition_point(data, data + count,
                                    [&](const T& e) { return order(e, element) < 0; }) - data);
}

// Interval search over sorted grid values (see YList::FindInterval and YList::BisectInterval).
int FindInterval(const double* values, int first, int last, double x);
int BisectInterval(const double* values, int first, int last, double x, bool upper);

} // namespace YListSorting
