/*
 * Reads and writes a block of memory whose own size serves as the capacity, while the stream keeps
 * the used size and the position. Position stays within size and size within capacity, which is
 * why the copies need so few bounds checks. Blocks may be shared with other holders, so changes to
 * the bytes first go through MakeWritable.
 */
#include "io/streams/YMemoryStream.h"

#include "core/YException.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

[[noreturn]] void ThrowStreamOutOfMemory()
{
    throw YException("Out of memory.");
}

} // namespace

void YMemoryStream::SetCapacity(int capacity)
{
    m_block.MakeWritable();
    m_block.GetBuffer().Resize(capacity);  // a lent block moves into an owned allocation
}

void YMemoryStream::Write(const void* bytes, int count)
{
    if (count <= 0)
        return;
    // Added in 64 bits, since the sum of two 32-bit values could overflow before the check.
    int64_t end = int64_t(m_position) + count;
    if (end > INT32_MAX)
        ThrowStreamOutOfMemory();  // positions are 32-bit
    m_block.MakeWritable();
    if (Capacity() < end)
        Reserve(int(end));
    std::memcpy(m_block.GetBuffer().GetData() + m_position, bytes, size_t(count));
    m_position = int32_t(end);
    // Overwriting inside the contents leaves the size alone; only a write that ends past it
    // extends it.
    m_size = std::max(m_size, m_position);
}

int YMemoryStream::Read(void* buffer, int count)
{
    int n = std::min(count, m_size - m_position);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, m_block.GetData() + m_position, size_t(n));
    m_position += n;
    return n;
}

int YMemoryStream::ReadLine(char* buffer, int size)
{
    if (size < 2) {
        if (size == 1)
            buffer[0] = 0;
        return Y_LINE_BUFFER_FULL;
    }
    if (m_position >= m_size) {
        buffer[0] = 0;
        return Y_LINE_NO_DATA;
    }
    const uint8_t* data = m_block.GetData();
    int stored = 0;
    for (int i = m_position; i < m_size; ++i) {
        char byte = char(data[i]);
        if (byte == '\n') {
            buffer[stored] = 0;
            m_position = i + 1;
            return Y_LINE_ENDED;
        }
        if (byte == '\r')
            continue;
        buffer[stored++] = byte;
        // One place stays free for the terminating zero. With size 3, "ab\r\n" fills the buffer
        // after "ab"; the next call skips the carriage return, meets the line feed and returns an
        // empty line.
        if (stored == size - 1) {
            buffer[stored] = 0;
            m_position = i + 1;
            return Y_LINE_BUFFER_FULL;
        }
    }
    buffer[stored] = 0;
    m_position = m_size;
    return Y_LINE_ENDED;
}

void YMemoryStream::Seek(int64_t offset, int origin)
{
    // Positions lie within 0 .. 2^31 - 1: any offset beyond +-2^32 ends at the same bound, and
    // limiting it first keeps the sum from overflowing.
    constexpr int64_t kBound = int64_t(1) << 32;
    const int64_t bounded = std::clamp<int64_t>(offset, -kBound, kBound);
    int64_t position;
    switch (origin) {
    case Y_SEEK_BEGIN: position = bounded; break;
    case Y_SEEK_CURRENT: position = m_position + bounded; break;
    case Y_SEEK_END: position = m_size + bounded; break;
    default: throw YException("Invalid seek origin.", Y_ERROR_SEEK_ORIGIN);
    }
    // With size 10 and position 4, an offset of -6 from the current position gives -2, which
    // becomes 0.
    m_position = int32_t(std::clamp<int64_t>(position, 0, m_size));
}

uint8_t* YMemoryStream::GetCurrentData()
{
    return m_block.GetBuffer().GetData() + m_position;
}

void YMemoryStream::AttachBuffer(void* data, int count)
{
    m_block = YSharedByteBuffer();
    m_block.GetBuffer().Borrow(data, count);
    m_size = m_block.GetSize();
    m_position = 0;
}

void YMemoryStream::ShareBuffer(const YSharedByteBuffer& block)
{
    m_block = block;
    // The block records no used length, so its full capacity counts as contents.
    m_size = m_block.GetSize();
    m_position = 0;
}

void YMemoryStream::ShareStream(const YMemoryStream& other)
{
    m_block = other.m_block;
    m_size = other.m_size;
    m_position = 0;
}

void YMemoryStream::Reset()
{
    m_block = YSharedByteBuffer();
    m_size = 0;
    m_position = 0;
}

void YMemoryStream::Reserve(int n)
{
    n = std::max(n, 0);
    int capacity = Capacity();
    if (n == capacity)
        return;
    int64_t grown = capacity;
    if (capacity == 0)
        grown = n;
    // From capacity 100, a request for 250 goes to 200 and then 400. The 64-bit value lets the
    // doubling pass the 32-bit limit before it is cut back to it.
    while (grown < n)
        grown *= 2;
    SetCapacity(int(std::min<int64_t>(grown, INT32_MAX)));
    m_size = std::min(m_size, n);
    m_position = std::min(m_position, n);
}

void YMemoryStream::Compact()
{
    // An empty stream takes a fresh block and so lets go of a shared or lent one.
    if (m_size == 0) {
        Reset();
        return;
    }
    if (Capacity() != m_size)
        SetCapacity(m_size);
}
