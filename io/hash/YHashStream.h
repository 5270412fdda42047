#pragma once
// YHashStream: a write-only stream that digests every byte written to it, gathering input into
// blocks for algorithms that work block by block.
#include "io/streams/YStream.h"

#include <cstdint>
#include <memory>

class YHashStream : public YStream {
public:
    // Cuts the input into blocks of the block size for ProcessBlock; whole blocks are taken
    // straight from bytes. Throws when no block size was set.
    void Write(const void* bytes, int count) override;

    // Starts a new message.
    virtual void Reset();
    // Completes the digest; it stays readable until Reset.
    virtual void Finalize();
    virtual void WriteDigest(YStream& target) = 0;
    virtual int GetDigestSize() = 0;
    // Digests one block of the block size.
    virtual void ProcessBlock(const uint8_t* block);

    // The digest as upper-case hexadecimal digits; does not finalize.
    YString GetDigestHex();

protected:
    // Sets the block size and allocates the block buffer.
    void SetBlockSize(int size);

    int m_blockSize = 0;
    int m_fill = 0;  // bytes waiting in the block buffer
    std::unique_ptr<uint8_t[]> m_block;
};
