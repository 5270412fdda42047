#pragma once
// YMessageRing: the message queue's storage, a FIFO of records in fixed-size chunks. Emptied
// chunks go to a free list instead of back to the allocator, so a queue in steady use allocates
// nothing per message and a burst grows without copying what is queued; trim gives a burst's
// memory back once the queue is idle. Records must be trivially copyable.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <class T, size_t kChunk = 256> class YMessageRing {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "records are copied as plain memory and never destroyed");

public:
    YMessageRing() = default;
    YMessageRing(const YMessageRing&) = delete;
    YMessageRing& operator=(const YMessageRing&) = delete;
    ~YMessageRing()
    {
        clear();
        trim(0);
    }

    bool empty() const noexcept { return m_count == 0; }
    size_t size() const noexcept { return m_count; }

    void push_back(const T& value)
    {
        if (!m_tail || m_tailIndex == kChunk) {
            Chunk* chunk = TakeChunk();
            if (m_tail)
                m_tail->next = chunk;
            else
                m_head = chunk;
            m_tail = chunk;
            m_tailIndex = 0;
        }
        new (m_tail->Slot(m_tailIndex)) T(value);
        ++m_tailIndex;
        ++m_count;
    }
    T& front() noexcept { return *std::launder(reinterpret_cast<T*>(m_head->Slot(m_headIndex))); }
    void pop_front() noexcept
    {
        ++m_headIndex;
        --m_count;
        if (m_count == 0) {
            clear();
        } else if (m_headIndex == kChunk) {
            Chunk* done = m_head;
            m_head = done->next;
            m_headIndex = 0;
            Recycle(done);
        }
    }
    // Empties the queue; its chunks wait on the free list.
    void clear() noexcept
    {
        while (m_head) {
            Chunk* next = m_head->next;
            Recycle(m_head);
            m_head = next;
        }
        m_tail = nullptr;
        m_headIndex = m_tailIndex = 0;
        m_count = 0;
    }
    // Frees the free chunks beyond keep slots' worth.
    void trim(size_t keep) noexcept
    {
        if (m_freeCount * kChunk <= keep)
            return;
        // The list holds the most recently used chunk first; freeing the oldest first lets the
        // allocator merge them before it gives the heap's top back (one release, not one each).
        Chunk* reversed = nullptr;
        while (m_free) {
            Chunk* next = m_free->next;
            m_free->next = reversed;
            reversed = m_free;
            m_free = next;
        }
        m_free = reversed;
        while (m_free && m_freeCount * kChunk > keep) {
            Chunk* next = m_free->next;
            ::operator delete(m_free);
            m_free = next;
            --m_freeCount;
        }
    }
    void swap(YMessageRing& other) noexcept
    {
        std::swap(m_head, other.m_head);
        std::swap(m_tail, other.m_tail);
        std::swap(m_headIndex, other.m_headIndex);
        std::swap(m_tailIndex, other.m_tailIndex);
        std::swap(m_count, other.m_count);
        std::swap(m_free, other.m_free);
        std::swap(m_freeCount, other.m_freeCount);
    }
    // Keeps the order of what stays.
    template <class Predicate> void erase_if(Predicate remove)
    {
        size_t count = m_count;
        for (size_t i = 0; i < count; ++i) {
            T value = front();
            pop_front();
            if (!remove(value))
                push_back(value);
        }
    }
    // Puts the values, in their order, before everything queued.
    template <class Range> void prepend(const Range& values)
    {
        size_t count = m_count;
        for (const T& value : values)
            push_back(value);
        for (size_t i = 0; i < count; ++i) {
            T value = front();
            pop_front();
            push_back(value);
        }
    }

private:
    struct Chunk {
        Chunk* next;
        alignas(T) unsigned char storage[sizeof(T) * kChunk];
        void* Slot(size_t index) noexcept { return storage + sizeof(T) * index; }
    };

    Chunk* TakeChunk()
    {
        Chunk* chunk = m_free;
        if (chunk) {
            m_free = chunk->next;
            --m_freeCount;
        } else {
            // Raw memory: the slots are written before they are read.
            chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk)));
        }
        chunk->next = nullptr;
        return chunk;
    }
    void Recycle(Chunk* chunk) noexcept
    {
        chunk->next = m_free;
        m_free = chunk;
        ++m_freeCount;
    }

    Chunk* m_head = nullptr;
    Chunk* m_tail = nullptr;
    size_t m_headIndex = 0;
    size_t m_tailIndex = 0;
    size_t m_count = 0;
    Chunk* m_free = nullptr;
    size_t m_freeCount = 0;
};
