#pragma once
// YMD5Stream: the MD5 message digest of everything written to it; YGetMD5Hex and
// YGetTextMD5Hex give the digest of a buffer or a text as 32 upper-case hexadecimal digits.
#include "io/hash/YHashStream.h"

#include <cstddef>
#include <cstdint>

class YMD5Stream : public YHashStream {
public:
    // Variant 0 is plain MD5; any other value offsets the initial chaining words.
    explicit YMD5Stream(int variant = 0);

    void Write(const void* bytes, int count) override;
    void Reset() override;
    void Finalize() override;
    // A, B, C, D as little-endian words: the usual MD5 digest order.
    void WriteDigest(YStream& target) override;
    int GetDigestSize() override { return 16; }

private:
    int m_variant;
    uint32_t m_bitsLow = 0, m_bitsHigh = 0;
    uint32_t m_state[4];
    uint8_t m_buffer[64];
};

// Runs the MD5 transform over count whole 64-byte blocks; exposed for the benchmarks.
void YMD5ProcessBlocks(uint32_t state[4], const uint8_t* blocks, size_t count);

YString YGetMD5Hex(const void* data, int count);
// The digest of the text's 8-bit form: accented letters count as their base letters.
YString YGetTextMD5Hex(const YString& text);
