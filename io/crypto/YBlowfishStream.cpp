/*
 * Turns 8-byte blocks into Blowfish cipher blocks and back, using an 18-word table and four
 * 256-word tables derived from the key. GenerateKey, ReadKey and SetKeyText each fill m_key and
 * then call ScheduleKey, which rebuilds the tables; the block methods only read them. A block
 * passes through LoadLittleEndian, then EncryptWords or DecryptWords, then StoreLittleEndian.
 */
#include "io/crypto/YBlowfishStream.h"

#include "core/YException.h"
#include "core/YRandom.h"

#include <algorithm>
#include <cstring>

// io/YBlowfishTables.cpp
extern const uint32_t kYBlowfishInitialP[18];
extern const uint32_t kYBlowfishInitialS[4][256];

namespace {

uint32_t LoadLittleEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

void StoreLittleEndian(uint8_t* bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(word >> (8 * i));
}

} // namespace

YBlowfishStream::YBlowfishStream(YStream* inner) : YCryptoStream(inner)
{
    SetProcessor(std::make_unique<CBCBlockModification>());
    SetBlockSizes(8, 8);
    // Until a key is set, the tables hold the cipher's initial values.
    std::copy_n(kYBlowfishInitialP, 18, m_p);
    std::memcpy(m_s, kYBlowfishInitialS, sizeof m_s);
}

void YBlowfishStream::SetKeyLength(int)
{
    throw YNotImplemented("set crypto key length");
}

void YBlowfishStream::GenerateKey(bool)
{
    YRandomSystemBytes(m_key, sizeof m_key);
    ScheduleKey();
}

void YBlowfishStream::WriteKey(YStream& stream, bool)
{
    stream.Write(m_key, kKeySize);
}

void YBlowfishStream::ReadKey(YStream& stream, bool)
{
    // A short read leaves the remaining key bytes as they were.
    int got = 0;
    while (got < kKeySize) {
        int piece = stream.Read(m_key + got, kKeySize - got);
        if (piece <= 0)
            break;
        got += piece;
    }
    ScheduleKey();
}

void YBlowfishStream::SetKeyText(const YString& text, bool)
{
    // Clearing first keeps bytes of an earlier, longer key out of the new one.
    std::memset(m_key, 0, sizeof m_key);
    int n = std::min(text.GetLength(), kKeySize);
    for (int i = 0; i < n; ++i)
        m_key[i] = uint8_t(text[i]);
    ScheduleKey();
}

uint32_t YBlowfishStream::F(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) +
           m_s[3][x & 0xFF];
}

void YBlowfishStream::EncryptWords(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i + 1];
        l ^= F(r);
    }
    // Two rounds per pass need no swap of the halves; the crossing shows only here, where the last
    // two table words are mixed in.
    left = r ^ m_p[17];
    right = l ^ m_p[16];
}

void YBlowfishStream::DecryptWords(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // The same network with m_p taken from 17 down to 0, which undoes EncryptWords; F itself needs
    // no inverse.
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i - 1];
        l ^= F(r);
    }
    left = r ^ m_p[0];
    right = l ^ m_p[1];
}

void YBlowfishStream::ScheduleKey()
{
    // An earlier key has altered both tables, so they restart from the initial values; otherwise
    // the result would depend on the keys set before.
    std::copy_n(kYBlowfishInitialP, 18, m_p);
    std::memcpy(m_s, kYBlowfishInitialS, sizeof m_s);
    // The key is used at its full 56 bytes, cyclically.
    for (int i = 0; i < 18; ++i) {
        // Key bytes join most significant first, unlike the block words. For i = 14 the index 56
        // wraps to 0, so m_p[14] takes bytes 0 to 3 again.
        uint32_t word = 0;
        for (int j = 0; j < 4; ++j)
            word = word << 8 | m_key[(4 * i + j) % kKeySize];
        m_p[i] ^= word;
    }
    uint32_t left = 0, right = 0;
    // Each encryption works with the words already replaced, so the order is part of the cipher: 9
    // calls fill m_p, then 128 fill each box.
    for (int i = 0; i < 18; i += 2) {
        EncryptWords(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptWords(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void YBlowfishStream::EncryptBlock(const uint8_t* plain, uint8_t* cipher)
{
    uint32_t left = LoadLittleEndian(plain), right = LoadLittleEndian(plain + 4);
    EncryptWords(left, right);
    StoreLittleEndian(cipher, left);
    StoreLittleEndian(cipher + 4, right);
}

void YBlowfishStream::DecryptBlock(const uint8_t* cipher, uint8_t* plain)
{
    uint32_t left = LoadLittleEndian(cipher), right = LoadLittleEndian(cipher + 4);
    DecryptWords(left, right);
    StoreLittleEndian(plain, left);
    StoreLittleEndian(plain + 4, right);
}
