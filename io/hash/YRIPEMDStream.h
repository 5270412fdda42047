#pragma once
// YRIPEMDStream: the RIPEMD-160 digest of everything written to it.
#include "io/hash/YHashStream.h"

#include <cstdint>

class YRIPEMDStream : public YHashStream {
public:
    YRIPEMDStream();

    void Reset() override;
    void Finalize() override;
    // h0 to h4 as little-endian words.
    void WriteDigest(YStream& target) override;
    int GetDigestSize() override { return 20; }
    void ProcessBlock(const uint8_t* block) override;

private:
    uint32_t m_state[5];
    uint32_t m_bytesLow = 0, m_bytesHigh = 0;
};
