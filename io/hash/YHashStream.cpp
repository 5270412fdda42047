/*
 * Cuts written bytes into fixed-size blocks for a derived digest and renders the result as
 * hexadecimal text. Write passes full blocks to ProcessBlock and keeps the tail in m_block,
 * counted by m_fill, until more input or Finalize completes it. A class relying on this Write must
 * call SetBlockSize first, and GetDigestHex covers the tail only after Finalize.
 */
#include "io/hash/YHashStream.h"

#include "core/YException.h"
#include "core/YTranslationTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds a digest for the shared hexadecimal dump; a digest is at most a block long.
class DigestBytes : public YStream {
public:
    void Write(const void* bytes, int count) override
    {
        int n = std::clamp(count, 0, int(sizeof m_bytes) - m_size);
        std::memcpy(m_bytes + m_size, bytes, size_t(n));
        m_size += n;
    }
    int Read(void* buffer, int count) override
    {
        int n = std::clamp(count, 0, m_size - m_position);
        std::memcpy(buffer, m_bytes + m_position, size_t(n));
        m_position += n;
        return n;
    }

private:
    uint8_t m_bytes[64];
    int m_size = 0;
    int m_position = 0;
};

} // namespace

void YHashStream::SetBlockSize(int size)
{
    m_block = std::make_unique<uint8_t[]>(size_t(size));
    m_blockSize = size;
    m_fill = 0;
}

void YHashStream::Write(const void* bytes, int count)
{
    if (m_blockSize <= 0)
        throw YException(YTranslate("Cryptographic hash stream has not been initialized."));
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    if (count <= 0)
        return;
    // Top up a waiting tail first, so blocks keep input order. With 64-byte blocks and 60 waiting,
    // 70 new bytes give 4 here, one direct block and a tail of 2.
    if (m_fill > 0) {
        int take = std::min(count, m_blockSize - m_fill);
        std::memcpy(m_block.get() + m_fill, input, size_t(take));
        m_fill += take;
        input += take;
        count -= take;
        if (m_fill < m_blockSize)
            return;
        ProcessBlock(m_block.get());
        m_fill = 0;
    }
    for (; count >= m_blockSize; input += m_blockSize, count -= m_blockSize)
        ProcessBlock(input);
    std::memcpy(m_block.get(), input, size_t(count));
    m_fill = count;
}

void YHashStream::Reset()
{
    m_fill = 0;
}

void YHashStream::Finalize()
{
    if (m_fill > 0) {
        // Zero padding alone, without a length; an algorithm with its own padding overrides this.
        std::memset(m_block.get() + m_fill, 0, size_t(m_blockSize - m_fill));
        ProcessBlock(m_block.get());
        m_fill = 0;
    }
}

void YHashStream::ProcessBlock(const uint8_t*) {}

YString YHashStream::GetDigestHex()
{
    DigestBytes digest;
    WriteDigest(digest);
    return digest.ReadAllHex(false);
}
