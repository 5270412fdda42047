#pragma once
// Test arrays placed 0-3 elements past a 16-byte boundary, framed on both sides by guard bytes
// that a routine must leave alone.
#include <cstdint>
#include <cstring>
#include <vector>

// Lengths around the 4-element vector steps, for runs over framed arrays.
inline constexpr int kFramedArrayLengths[] = {0, 1, 3, 4, 5, 15, 16, 17, 33, 1000};

template <class T> class YFramedArray {
public:
    static constexpr int kGuard = 24;  // elements of guard on each side
    static constexpr unsigned char kPattern = 0xA5;

    YFramedArray(int n, int offset) : m_n(n), m_bytes(size_t(n + 2 * kGuard + 8) * sizeof(T) + 16, kPattern)
    {
        uintptr_t raw = reinterpret_cast<uintptr_t>(m_bytes.data());
        size_t lead = (16 - raw % 16) % 16;
        m_data = reinterpret_cast<T*>(m_bytes.data() + lead + size_t(kGuard + offset) * sizeof(T));
    }
    YFramedArray(const YFramedArray&) = delete;
    YFramedArray& operator=(const YFramedArray&) = delete;

    T* data() noexcept { return m_data; }
    T& operator[](int i) noexcept { return m_data[i]; }
    int size() const noexcept { return m_n; }
    std::vector<T> Values() const { return std::vector<T>(m_data, m_data + m_n); }

    // True when every byte outside the n elements still holds the guard pattern.
    bool FrameIntact() const
    {
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(m_data);
        const unsigned char* end = begin + size_t(m_n) * sizeof(T);
        for (const unsigned char* p = m_bytes.data(); p < m_bytes.data() + m_bytes.size(); ++p)
            if ((p < begin || p >= end) && *p != kPattern)
                return false;
        return true;
    }

private:
    int m_n;
    std::vector<unsigned char> m_bytes;
    T* m_data;
};
