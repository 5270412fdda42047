#pragma once
// YList<T, N>: the growable array of the framework. Its storage follows one rule: rule(n) places
// for n elements, n itself up to 2, else the next power of two; it grows by that rule and shrinks
// back to it as soon as elements go. YList<T, 2> (YOwnedList<T>) holds owned pointers to T. Lists
// also sort and search themselves (orderings in core/YListSort.h).
#include "core/YException.h"
#include "core/YListFwd.h"
#include "core/YListSort.h"
#include "core/YMemory.h"
#include "core/YString.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// The number of places the storage holds for count elements.
constexpr int YListCapacityFor(int count) noexcept
{
    return count <= 2 ? std::max(count, 0) : int(std::bit_ceil(uint32_t(count)));
}

[[noreturn]] void YThrowIndexOutOfRange();

template <class T, int N> class YList {
    static constexpr bool kOwnsPointers = (N == 2);

public:
    // What a place holds: an owned pointer for N == 2, else the value itself.
    using Element = std::conditional_t<kOwnsPointers, T*, T>;

    YList() noexcept = default;
    YList(const YList& other) requires(!kOwnsPointers) { CopyFrom(other); }
    YList(YList&& other) noexcept { Steal(other); }
    YList& operator=(const YList& other) requires(!kOwnsPointers)
    {
        if (this != &other) {
            DeleteAll(false);
            CopyFrom(other);
        }
        return *this;
    }
    YList& operator=(YList&& other) noexcept
    {
        if (this != &other) {
            DeleteAll(false);
            Steal(other);
        }
        return *this;
    }
    ~YList() { DeleteAll(false); }

    int GetCount() const noexcept { return m_count; }
    int GetCapacity() const noexcept { return m_capacity; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    const Element* GetData() const noexcept { return m_data; }
    Element* GetData() noexcept { return m_data; }

    // Element access; an index outside the elements throws "Index out of range.".
    Element& operator[](int index)
    {
        CheckIndex(index);
        return m_data[index];
    }
    const Element& operator[](int index) const
    {
        CheckIndex(index);
        return m_data[index];
    }
    Element* begin() noexcept { return m_data; }
    Element* end() noexcept { return m_data + m_count; }
    const Element* begin() const noexcept { return m_data; }
    const Element* end() const noexcept { return m_data + m_count; }

    // Stores the element last; returns the new count. A pointer list owns the object from the
    // call on: when the list cannot grow, the object is deleted before the failure goes on.
    int Add(Element element)
    {
        Grow(element);
        new (m_data + m_count) Element(std::move(element));
        return ++m_count;
    }

    // Inserts before index, clamped into 0..count; returns the index used. Owns as Add does.
    int Insert(int index, Element element)
    {
        index = std::clamp(index, 0, m_count);
        Grow(element);
        if (index == m_count) {
            new (m_data + m_count) Element(std::move(element));
        } else {
            new (m_data + m_count) Element(std::move(m_data[m_count - 1]));
            std::move_backward(m_data + index, m_data + m_count - 1, m_data + m_count);
            m_data[index] = std::move(element);
        }
        ++m_count;
        return index;
    }

    // Takes the element at index out of the list; a pointer list leaves its object alive.
    void Remove(int index)
    {
        CheckIndex(index);
        std::move(m_data + index + 1, m_data + m_count, m_data + index);
        m_data[--m_count].~Element();
        FitCapacity();
    }

    // Pointer lists: destroys the object at index unless keep, then removes the place.
    void Delete(int index, bool keep = false) requires kOwnsPointers
    {
        CheckIndex(index);
        if (!keep)
            delete std::exchange(m_data[index], nullptr);
        Remove(index);
    }

    // Empties the list; a pointer list destroys its objects unless keep.
    void DeleteAll(bool keep = false) noexcept
    {
        if constexpr (kOwnsPointers) {
            if (!keep)
                for (int i = 0; i < m_count; ++i)
                    delete std::exchange(m_data[i], nullptr);
        }
        Destroy(m_data, m_data + m_count);
        ::operator delete(m_data);
        m_data = nullptr;
        m_capacity = m_count = 0;
    }

    // Empties the list without destroying the objects a pointer list points at.
    void Clear() noexcept { DeleteAll(true); }

    // Keeps the first count elements; nothing when count is above the count, below 1 empties.
    void Truncate(int count)
    {
        if (count > m_count)
            return;
        count = std::max(count, 0);
        Destroy(m_data + count, m_data + m_count);
        m_count = count;
        FitCapacity();
    }

    // Pointer lists: replaces the contents with new copies of the other list's objects.
    YList& Assign(const YList& other) requires kOwnsPointers
    {
        if (this == &other)
            return *this;
        DeleteAll(false);
        Reallocate(YListCapacityFor(other.m_count), true);
        for (int i = 0; i < other.m_count; ++i, ++m_count)
            new (m_data + i) Element(other.m_data[i] ? new T(*other.m_data[i]) : nullptr);
        return *this;
    }

    // Moves every element to the end of target; this list is empty afterwards.
    void AppendAll(YList& target)
    {
        if (this == &target)
            return;
        if (target.m_count == 0) {
            target.DeleteAll(true);
            target.Steal(*this);
            return;
        }
        for (int i = 0; i < m_count; ++i)
            target.Add(std::move(m_data[i]));
        DeleteAll(true);
    }

    // Takes the element at from and puts it at to, both clamped into the list.
    void Move(int from, int to)
    {
        if (m_count == 0)
            return;
        from = std::clamp(from, 0, m_count - 1);
        to = std::clamp(to, 0, m_count - 1);
        if (from < to)
            std::rotate(m_data + from, m_data + from + 1, m_data + to + 1);
        else if (to < from)
            std::rotate(m_data + to, m_data + from, m_data + from + 1);
    }

    // Text lists: the elements with separator between them.
    YString Join(const YString& separator) const requires std::is_same_v<Element, YString>
    {
        if (m_count == 0)
            return YString();
        YString joined = m_data[0];
        for (int i = 1; i < m_count; ++i)
            joined.Append(separator).Append(m_data[i]);
        return joined;
    }

    // Text lists: the first element equal to text under YString::CompareNoCase, or -1.
    int IndexOf(const YString& text) const requires std::is_same_v<Element, YString>
    {
        for (int i = 0; i < m_count; ++i)
            if (YString::CompareNoCase(m_data[i], text) == 0)
                return i;
        return -1;
    }

    // Pointer lists of named items: the first item whose GetText() equals text under
    // YString::CompareNoCase, or -1.
    int IndexOf(const YString& text) const
        requires kOwnsPointers && requires(const T& item) { YString(item.GetText()); }
    {
        for (int i = 0; i < m_count; ++i)
            if (m_data[i] && YString::CompareNoCase(m_data[i]->GetText(), text) == 0)
                return i;
        return -1;
    }

    // --- sorting and sorted lists; order defaults to YDefaultOrder ---

    // Sorts the elements first..last (inclusive) ascending; not stable.
    template <class Order = YDefaultOrder> void Sort(int first, int last, Order order = {})
    {
        if (last > first && CheckRange(first, last))
            YListSorting::QuickSort(m_data, first, last, order);
    }
    // The short-range sort that Sort finishes with; not stable.
    template <class Order = YDefaultOrder> void SelectionSort(int first, int last, Order order = {})
    {
        if (last > first && CheckRange(first, last))
            YListSorting::SelectionSort(m_data, first, last, order);
    }
    // Sorts the whole list; stable, and quick on a list that is nearly in order.
    template <class Order = YDefaultOrder> void BubbleSort(Order order = {})
    {
        YListSorting::BubbleSort(m_data, m_count, order);
    }
    void Swap(int i, int j)
    {
        CheckIndex(i);
        CheckIndex(j);
        if (i != j)
            std::swap(m_data[i], m_data[j]);
    }
    // Inserts element before the first element that does not sort before it, so in front of
    // equal ones; returns the index. The list must be sorted by the same order.
    template <class Order = YDefaultOrder> int InsertSorted(Element element, Order order = {})
    {
        int index = YListSorting::InsertionPoint(m_data, m_count, element, order);
        return Insert(index, std::move(element));
    }
    // Index of an element in first..last (inclusive) that orders equal to key, or -1 (also for
    // an empty or reversed range). Any of several equal elements may be found.
    template <class Key, class Order = YDefaultOrder>
    int BinarySearch(int first, int last, const Key& key, Order order = {}) const
    {
        if (!CheckRange(first, last))
            return -1;
        return YListSorting::BinarySearch(m_data, first, last, key, order);
    }
    // Sorted grid values: the index i, clamped into first..last - 1, whose interval from value i
    // to value i + 1 holds x; -1 when the range holds fewer than two values.
    int FindInterval(int first, int last, double x) const requires std::is_same_v<Element, double>
    {
        if (last <= first || !CheckRange(first, last))
            return -1;
        return YListSorting::FindInterval(m_data, first, last, x);
    }
    // The bisection behind FindInterval: with upper set, the upper end of the interval.
    int BisectInterval(int first, int last, double x, bool upper) const
        requires std::is_same_v<Element, double>
    {
        CheckRange(std::min(first, last), std::max(first, last));
        return YListSorting::BisectInterval(m_data, first, last, x, upper);
    }

private:
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= m_count)
            YThrowIndexOutOfRange();
    }

    // Whether first..last holds elements; a range reaching outside the list throws.
    bool CheckRange(int first, int last) const
    {
        if (last < first)
            return false;
        CheckIndex(first);
        CheckIndex(last);
        return true;
    }

    // Moves the elements into storage of exactly capacity places; with grow only, never shrinks.
    void Reallocate(int capacity, bool exact)
    {
        if (capacity == m_capacity || (!exact && capacity < m_capacity))
            return;
        Element* data = nullptr;
        if (capacity > 0) {
            data = static_cast<Element*>(
                ::operator new(sizeof(Element) * size_t(capacity), std::nothrow));
            if (!data) {
                if (capacity < m_capacity)
                    return;  // a smaller block was not to be had: keep the larger one
                YThrowOutOfMemory();
            }
            int moved = 0;
            try {
                for (; moved < m_count; ++moved)
                    new (data + moved) Element(std::move(m_data[moved]));
            } catch (...) {
                Destroy(data, data + moved);
                ::operator delete(data);
                throw;
            }
            Destroy(m_data, m_data + m_count);
        }
        ::operator delete(m_data);
        m_data = data;
        m_capacity = capacity;
    }

    void FitCapacity() { Reallocate(YListCapacityFor(m_count), true); }

    static void Destroy(Element* first, Element* last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<Element>)
            for (; first != last; ++first)
                first->~Element();
    }

    // Makes room for one more element; a pointer list deletes the incoming object on failure.
    void Grow(Element& incoming)
    {
        if constexpr (kOwnsPointers) {
            try {
                Reallocate(YListCapacityFor(m_count + 1), false);
            } catch (...) {
                delete std::exchange(incoming, nullptr);
                throw;
            }
        } else {
            Reallocate(YListCapacityFor(m_count + 1), false);
        }
    }

    void CopyFrom(const YList& other)
    {
        Reallocate(YListCapacityFor(other.m_count), true);
        for (; m_count < other.m_count; ++m_count)
            new (m_data + m_count) Element(other.m_data[m_count]);
    }

    void Steal(YList& other) noexcept
    {
        m_capacity = std::exchange(other.m_capacity, 0);
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
    }

    int m_capacity = 0;
    Element* m_data = nullptr;
    int m_count = 0;
};
