/*
 * Generates, stores and applies RSA keys held as multi-word integers. SetKeyLength comes first,
 * since key generation, key reading and the block sizes depend on the length it sets. Both block
 * methods go through Transform, with their own exponent and word counts; it works in the scratch
 * members m_m and m_c, so one object cannot transform two blocks at once.
 */
#include "io/crypto/YRSAStream.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"

#include <algorithm>
#include <vector>

YRSAStream::YRSAStream(YStream* inner, int keyBits) : YCryptoStream(inner)
{
    if (keyBits != 0)
        SetKeyLength(keyBits);
}

void YRSAStream::SetKeyLength(int bits)
{
    // Negative lengths count as 0, and the 64-bit sum cannot overflow. For 1000 bits, 1063 / 64
    // gives 16, so the key has 128 bytes.
    m_keyBytes = 8 * int((int64_t(std::max(bits, 0)) + 63) / 64);
    SetBlockSizes(m_keyBytes / 2, m_keyBytes);
    for (YBigInteger* part : {&m_e, &m_d, &m_n}) {
        part->Resize(0);
        part->Resize(m_keyBytes / 4);
    }
}

void YRSAStream::GenerateKey(bool randomExponent)
{
    GenerateKeys(randomExponent);
}

void YRSAStream::GenerateKeys(bool randomExponent)
{
    for (;;) {
        YBigInteger p, q;
        const int half = (m_keyBytes / 2 + 3) / 4;
        p.Resize(half);
        q.Resize(half);
        p.GeneratePrime(50);
        // Equal primes would make phi wrong, as (p - 1)(q - 1) holds only for two distinct primes.
        do
            q.GeneratePrime(50);
        while (q.Compare(p) == 0);

        const int length = std::max(p.GetLength(), q.GetLength());
        p.Resize(length);
        q.Resize(length);
        m_n.Resize(2 * length);
        YBigMultiply(m_n.GetWords(), p.GetWords(), q.GetWords(), length);

        YBigInteger phi;
        phi.Resize(2 * length);
        // p and q are decremented in place, so the modulus has to be computed before this.
        YBigSubWord(p.GetWords(), p.GetWords(), 1, length);
        YBigSubWord(q.GetWords(), q.GetWords(), 1, length);
        YBigMultiply(phi.GetWords(), p.GetWords(), q.GetWords(), length);

        if (randomExponent) {
            m_e.Resize(m_keyBytes / 4);
            m_e.GeneratePrime(m_keyBytes / 4 + 50);
        } else {
            m_e.SetWord(65537);
        }

        const int n = std::max(m_e.GetLength(), phi.GetLength());
        m_e.Resize(n);
        phi.Resize(n);
        m_d.Resize(n);
        YBigModInverse(m_d.GetWords(), m_e.GetWords(), phi.GetWords(), n);

        // e and phi must be coprime: e * d - 1 is then a multiple of phi.
        std::vector<uint32_t> product(size_t(2 * n)), quotient(size_t(2 * n)), remainder(size_t(2 * n));
        YBigMultiply(product.data(), m_e.GetWords(), m_d.GetWords(), n);
        YBigSubWord(product.data(), product.data(), 1, 2 * n);
        YBigDivide(quotient.data(), remainder.data(), product.data(), 2 * n, phi.GetWords(), n);
        // A remainder other than zero means d is no inverse of e; the loop then starts over with
        // new primes.
        if (std::all_of(remainder.begin(), remainder.end(), [](uint32_t w) { return w == 0; }))
            return;
    }
}

void YRSAStream::WriteKey(YStream& stream, bool privatePart)
{
    m_n.WriteWords(stream);
    (privatePart ? m_d : m_e).WriteWords(stream);
}

void YRSAStream::ReadKey(YStream& stream, bool privatePart)
{
    // Only one exponent is read; the other keeps the value it had, so a full pair needs both
    // halves read.
    m_n.ReadWords(stream);
    (privatePart ? m_d : m_e).ReadWords(stream);
}

void YRSAStream::SetKeyText(const YString&, bool)
{
    throw YNotImplemented("set crypto-stream key in text form");
}

void YRSAStream::Transform(const uint8_t* in, int inWords, YBigInteger& exponent, uint8_t* out,
                           int outWords)
{
    YMemoryStream input;
    input.AttachBuffer(const_cast<uint8_t*>(in), inWords * 4);  // only read
    m_m.Resize(inWords);
    m_m.ReadWords(input);
    m_c.ModExp(m_m, exponent, m_n);
    m_c.Resize(outWords);
    YMemoryStream output;
    output.AttachBuffer(out, outWords * 4);
    m_c.WriteWords(output);
}

void YRSAStream::EncryptBlock(const uint8_t* plain, uint8_t* cipher)
{
    // For a 128-byte key, 16 plain words become 32 cipher words; DecryptBlock takes the same path
    // with d and the counts exchanged.
    Transform(plain, m_keyBytes / 8, m_e, cipher, m_keyBytes / 4);
}

void YRSAStream::DecryptBlock(const uint8_t* cipher, uint8_t* plain)
{
    // The words above the plain block's size are dropped.
    Transform(cipher, m_keyBytes / 4, m_d, plain, m_keyBytes / 8);
}
