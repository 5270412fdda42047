#include "core/YByteBuffer.h"

#include "core/YException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void ThrowOutOfMemory()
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
            ThrowOutOfMemory();
        std::memcpy(m_data, other.m_data, size_t(other.m_size));
        m_size = other.m_size;
    }
}

void YByteBuffer::FreeOwned() noexcept
{
    if (!IsBorrowed())
        std::free(m_data);
}

void YByteBuffer::Borrow(const void* data, int size) noexcept
{
    FreeOwned();
    m_data = static_cast<uint8_t*>(const_cast<void*>(data));
    m_size = std::max(size, 0);
    m_flags |= kBorrowed;
}

void YByteBuffer::Resize(int n)
{
    n = std::max(n, 0);
    if (IsBorrowed()) {
        uint8_t* copy = nullptr;
        if (n > 0) {
            copy = static_cast<uint8_t*>(std::malloc(size_t(n)));
            if (!copy)
                ThrowOutOfMemory();
            if (m_size > 0)
                std::memcpy(copy, m_data, size_t(std::min(n, m_size)));
        }
        m_data = copy;
        m_flags &= uint8_t(~kBorrowed);
    } else if (n == 0) {
        std::free(m_data);
        m_data = nullptr;
    } else {
        auto* grown = static_cast<uint8_t*>(std::realloc(m_data, size_t(n)));
        if (!grown)
            ThrowOutOfMemory();
        m_data = grown;
    }
    m_size = n;
}

int YByteBuffer::Compare(const YByteBuffer& other) const noexcept
{
    if (m_size != other.m_size)
        return m_size - other.m_size;
    for (int i = 0; i < m_size; ++i)
        if (m_data[i] != other.m_data[i])
            return m_data[i] > other.m_data[i] ? 1 : -1;
    return 0;
}

// ---------------------------------------------------------------- YSharedByteBuffer

YSharedByteBuffer::YSharedByteBuffer() : m_holder(new Holder) {}

YSharedByteBuffer::YSharedByteBuffer(const YSharedByteBuffer& other) noexcept
    : m_holder(other.m_holder)
{
    m_holder->references.fetch_add(1, std::memory_order_relaxed);
}

void YSharedByteBuffer::Assign(const YSharedByteBuffer& other) noexcept
{
    other.m_holder->references.fetch_add(1, std::memory_order_relaxed);  // first: other may be this
    Release();
    m_holder = other.m_holder;
}

void YSharedByteBuffer::Release() noexcept
{
    if (m_holder->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_holder;
}

void YSharedByteBuffer::MakeWritable()
{
    if (m_holder->references.load(std::memory_order_acquire) < 2)
        return;
    auto* copy = new Holder{{1}, YByteBuffer(m_holder->buffer)};
    Release();
    m_holder = copy;
}
