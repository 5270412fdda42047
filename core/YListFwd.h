#pragma once
// Forward declaration of the growable list, for headers that only name it.

// N == 2: a list of owned pointers to T; any other N: a list of T values.
template <class T, int N = 0> class YList;

// A list that owns the objects it points at: it deletes what it holds when it goes.
template <class T> using YOwnedList = YList<T, 2>;
