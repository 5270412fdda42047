#pragma once
// YRSAStream: a cipher stream whose block transform is RSA on blocks of half the modulus size:
// plain blocks of key bytes / 2 become cipher blocks of key bytes; a short final plain block is
// padded with zero bytes.
// Not for protecting secrets: this is textbook RSA with no message padding, so equal blocks give
// equal cipher blocks, small blocks are open to simple algebra and nothing authenticates the data.
#include "io/crypto/YBigInteger.h"
#include "io/crypto/YCryptoStream.h"

class YRSAStream : public YCryptoStream {
public:
    // inner is not owned; a keyBits of 0 leaves the key length to SetKeyLength.
    YRSAStream(YStream* inner, int keyBits);

    // Key bytes = 8 * ceil(bits / 64); sets the block sizes and zeroes the key.
    void SetKeyLength(int bits) override;
    // GenerateKeys.
    void GenerateKey(bool randomExponent) override;
    // The modulus, then the private (d) or public (e) exponent, every word 4 bytes
    // little-endian, least significant first: 2 * key bytes in all.
    void WriteKey(YStream& stream, bool privatePart) override;
    // The same layout, at the key length set before; throws "Could not read required data from
    // stream." (code 256) when the stream ends early.
    void ReadKey(YStream& stream, bool privatePart) override;
    // Not provided.
    void SetKeyText(const YString& text, bool privatePart) override;

    // A new key pair of the set length from two random probable primes with their two top bits
    // set; e is 65537, or a random probable prime of the modulus size when randomExponent is set.
    void GenerateKeys(bool randomExponent);

    void EncryptBlock(const uint8_t* plain, uint8_t* cipher) override;
    void DecryptBlock(const uint8_t* cipher, uint8_t* plain) override;

private:
    // c = m^exponent mod n, from in (inWords words) to out (outWords words).
    void Transform(const uint8_t* in, int inWords, YBigInteger& exponent, uint8_t* out, int outWords);

    int m_keyBytes = 0;
    YBigInteger m_e, m_d, m_n;
    YBigInteger m_m, m_c;  // scratch of the block transform
};
