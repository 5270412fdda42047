/*
 * Keeps a block of bytes that is either allocated here or lent by a caller, and shares such blocks
 * between handles by a reference count. The flags tell the two kinds apart: owned bytes are freed
 * or reallocated, while borrowed ones are copied before a resize. A handle must call MakeWritable
 * before writing, or the handles sharing its block see the change.
 */
#include "core/YByteBuffer.h"

#include "core/YException.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void ThrowBufferOutOfMemory()
{
    throw YException("Out of memory.");
}

} // namespace

// ---------------------------------------------------------------- YByteBuffer

YByteBuffer::YByteBuffer(const YByteBuffer& other)
{
    if (other.m_size > 0) {
        m_data = static_cast<uint8_t*>(std::malloc(size_t(other.m_size)));
        if (!m_data)
            ThrowBufferOutOfMemory();
        std::memcpy(m_data, other.m_data, size_t(other.m_size));
        m_size = other.m_size;
    }
}

void YByteBuffer::FreeOwned() noexcept
{
    if (!IsBorrowed())
        std::free(m_data);
}

void YByteBuffer::Borrow(void* data, int size) noexcept
{
    // Frees first, so data must not point into this buffer's own block.
    FreeOwned();
    m_data = static_cast<uint8_t*>(data);
    m_size = std::max(size, 0);
    m_flags = kBorrowed;
}

void YByteBuffer::Borrow(const void* data, int size) noexcept
{
    // Kept as a writable pointer only to share the member; kReadOnly keeps writes off it.
    Borrow(const_cast<void*>(data), size);
    m_flags = kBorrowed | kReadOnly;
}

void YByteBuffer::Resize(int n)
{
    n = std::max(n, 0);
    if (IsBorrowed()) {
        uint8_t* copy = nullptr;
        if (n > 0) {
            copy = static_cast<uint8_t*>(std::malloc(size_t(n)));
            if (!copy)
                ThrowBufferOutOfMemory();
            if (m_size > 0)
                std::memcpy(copy, m_data, size_t(std::min(n, m_size)));
        }
        m_data = copy;
        m_flags = 0;
    } else if (n == 0) {
        std::free(m_data);
        m_data = nullptr;
    } else {
        // On failure realloc leaves the old block valid and m_data still holds it, so the buffer
        // is unchanged when this throws. Bytes gained by growing are uninitialised.
        auto* grown = static_cast<uint8_t*>(std::realloc(m_data, size_t(n)));
        if (!grown)
            ThrowBufferOutOfMemory();
        m_data = grown;
    }
    m_size = n;
}

int YByteBuffer::Compare(const YByteBuffer& other) const noexcept
{
    // Size decides before content, so this is not dictionary order: {9} sorts before {1, 1}.
    if (m_size != other.m_size)
        return m_size - other.m_size;
    for (int i = 0; i < m_size; ++i)
        if (m_data[i] != other.m_data[i])
            return m_data[i] > other.m_data[i] ? 1 : -1;
    return 0;
}

// ---------------------------------------------------------------- YSharedByteBuffer

struct YSharedByteBuffer::Holder : YByteBuffer {
    Holder() = default;
    explicit Holder(const YByteBuffer& contents) : YByteBuffer(contents) {}

    std::atomic<int32_t> references{1};
};

YSharedByteBuffer::Holder* YSharedByteBuffer::HolderOf(YByteBuffer* buffer) noexcept
{
    // Valid because m_buffer is only ever set to a Holder. Deletion must go through this type too,
    // as the destructor of YByteBuffer is not virtual.
    return static_cast<Holder*>(buffer);
}

YSharedByteBuffer::YSharedByteBuffer() : m_buffer(new Holder) {}

YSharedByteBuffer::YSharedByteBuffer(const YSharedByteBuffer& other) noexcept
    : m_buffer(other.m_buffer)
{
    HolderOf(m_buffer)->references.fetch_add(1, std::memory_order_relaxed);
}

void YSharedByteBuffer::Assign(const YSharedByteBuffer& other) noexcept
{
    // First: other may be this.
    HolderOf(other.m_buffer)->references.fetch_add(1, std::memory_order_relaxed);
    Release();
    m_buffer = other.m_buffer;
}

void YSharedByteBuffer::Release() noexcept
{
    // Leaves m_buffer pointing at a block that may be gone, so callers replace the pointer at once
    // or are being destroyed.
    if (HolderOf(m_buffer)->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete HolderOf(m_buffer);
}

int YSharedByteBuffer::GetShareCount() const noexcept
{
    return HolderOf(m_buffer)->references.load(std::memory_order_relaxed);
}

void YSharedByteBuffer::MakeWritable()
{
    if (HolderOf(m_buffer)->references.load(std::memory_order_acquire) < 2) {
        // Writable borrowed bytes stay borrowed, so writes reach the lender.
        if (m_buffer->IsReadOnly())
            m_buffer->MakeOwned();
        return;
    }
    // Copied before Release, so that if the allocation throws the handle still holds its block.
    auto* copy = new Holder(*m_buffer);
    Release();
    m_buffer = copy;
}
