#pragma once
// YBlowfishStream: a cipher stream with the Blowfish block cipher (16 rounds, 8-byte blocks, a
// 56-byte key) chained by CBC. Each 8-byte block is read as two little-endian words, the first
// four bytes being the left half.
// Not for protecting secrets: chaining starts from a zero vector, the short final block is only
// masked by the previous plain block, and nothing authenticates the data.
#include "io/crypto/YCryptoStream.h"

#include <cstdint>

class YBlowfishStream : public YCryptoStream {
public:
    static constexpr int kKeySize = 56;

    // inner is not owned. A key must be set (GenerateKey, ReadKey or SetKeyText) before the
    // first block is transformed.
    explicit YBlowfishStream(YStream* inner);

    // Not provided: the key is always 56 bytes.
    void SetKeyLength(int bits) override;
    // A key from the operating system's random source; flag is ignored.
    void GenerateKey(bool flag) override;
    // The 56 key bytes.
    void WriteKey(YStream& stream, bool privatePart) override;
    // Up to 56 bytes; key bytes the stream no longer has keep their old value.
    void ReadKey(YStream& stream, bool privatePart) override;
    // The low byte of each of the first 56 characters, zero bytes after them.
    void SetKeyText(const YString& text, bool privatePart) override;

    void EncryptBlock(const uint8_t* plain, uint8_t* cipher) override;
    void DecryptBlock(const uint8_t* cipher, uint8_t* plain) override;

private:
    void ScheduleKey();
    uint32_t F(uint32_t x) const;
    void EncryptWords(uint32_t& left, uint32_t& right) const;
    void DecryptWords(uint32_t& left, uint32_t& right) const;

    uint8_t m_key[kKeySize] = {};
    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
