/*
 * Computes RIPEMD-160: the base class's Write feeds 64-byte blocks to ProcessBlock, which loads
 * them as little-endian words and lets Compress fold them into the five chaining words. Finalize
 * pads the tail itself, appends the message length in bits and compresses directly, bypassing
 * ProcessBlock. WriteDigest only serializes the chaining words, so it gives the message's digest
 * once Finalize has run. Reset must come before the next message.
 */
#include "io/hash/YRIPEMDStream.h"

#include <bit>
#include <cstring>

namespace {

inline uint32_t LoadWordLE(const uint8_t* p)
{
    // Assembled by shifts, so neither host byte order nor alignment matters; the casts keep a high
    // top byte out of a signed int's sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Word order and rotation amounts of the left and right lines, round by round.
constexpr uint8_t kLeftWord[80] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8,
    3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12,
    1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2,
    4, 0, 5, 9, 7, 12, 2, 10, 14, 1, 3, 8, 11, 6, 15, 13};
constexpr uint8_t kRightWord[80] = {
    5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12,
    6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2,
    15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13,
    8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14,
    12, 15, 10, 4, 1, 5, 8, 7, 6, 2, 13, 14, 0, 3, 9, 11};
constexpr uint8_t kLeftShift[80] = {
    11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8,
    7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12,
    11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5,
    11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12,
    9, 15, 5, 11, 6, 8, 13, 12, 5, 12, 13, 14, 11, 8, 5, 6};
constexpr uint8_t kRightShift[80] = {
    8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6,
    9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11,
    9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5,
    15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8,
    8, 5, 12, 9, 12, 5, 14, 6, 8, 13, 6, 5, 15, 13, 11, 11};
// The zero constant falls in the left line's first round and the right line's last, both of which
// use the plain XOR function.
constexpr uint32_t kLeftConstant[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t kRightConstant[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// The five boolean functions; the right line takes them in reverse order.
template <int F>
inline uint32_t Mix(uint32_t x, uint32_t y, uint32_t z)
{
    if constexpr (F == 0) return x ^ y ^ z;
    else if constexpr (F == 1) return (x & y) | (~x & z);
    else if constexpr (F == 2) return (x | ~y) ^ z;
    else if constexpr (F == 3) return (x & z) | (y & ~z);
    else return x ^ (y | ~z);
}

// Sixteen steps of one round on both lines; unrolled so the tables become constants.
template <int R, int J = 0>
inline void Round(uint32_t& al, uint32_t& bl, uint32_t& cl, uint32_t& dl, uint32_t& el,
                  uint32_t& ar, uint32_t& br, uint32_t& cr, uint32_t& dr, uint32_t& er,
                  const uint32_t* x)
{
    if constexpr (J < 16) {
        // Table index of the step: R = 1, J = 0 gives 16, where the left line takes word 7 rotated
        // by 7 and the right line word 6 rotated by 9.
        constexpr int j = 16 * R + J;
        uint32_t t = std::rotl(al + Mix<R>(bl, cl, dl) + x[kLeftWord[j]] + kLeftConstant[R],
                               kLeftShift[j]) + el;
        // The new word waits in t because each register takes its neighbour's old value; assigning
        // bl earlier would lose what cl needs.
        al = el; el = dl; dl = std::rotl(cl, 10); cl = bl; bl = t;
        t = std::rotl(ar + Mix<4 - R>(br, cr, dr) + x[kRightWord[j]] + kRightConstant[R],
                      kRightShift[j]) + er;
        ar = er; er = dr; dr = std::rotl(cr, 10); cr = br; br = t;
        Round<R, J + 1>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
    }
}

void Compress(uint32_t h[5], const uint32_t x[16])
{
    uint32_t al = h[0], bl = h[1], cl = h[2], dl = h[3], el = h[4];
    // Both lines start from the same chaining value and stay independent until the final sums.
    uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    Round<0>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
    Round<1>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
    Round<2>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
    Round<3>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
    Round<4>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
    // Each new word adds an old chaining word and one register from either line, shifted by one
    // place. The new h[0] is held in t because h[4] still needs the old one.
    uint32_t t = h[1] + cl + dr;
    h[1] = h[2] + dl + er;
    h[2] = h[3] + el + ar;
    h[3] = h[4] + al + br;
    h[4] = h[0] + bl + cr;
    h[0] = t;
}

} // namespace

YRIPEMDStream::YRIPEMDStream()
{
    // The base Write throws without a block size, and Reset gives m_state its first values.
    SetBlockSize(64);
    Reset();
}

void YRIPEMDStream::Reset()
{
    YHashStream::Reset();
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_state[4] = 0xC3D2E1F0;
    m_bytesLow = m_bytesHigh = 0;
}

void YRIPEMDStream::ProcessBlock(const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadWordLE(block + 4 * i);
    Compress(m_state, x);
    m_bytesLow += 64;
    // The low word wrapped exactly when the sum is below the 64 just added; carry into the high
    // word.
    if (m_bytesLow < 64)
        ++m_bytesHigh;
}

void YRIPEMDStream::Finalize()
{
    // ProcessBlock counted whole blocks only, so the tail is added here; the padding never enters
    // the count.
    uint32_t low = m_bytesLow + uint32_t(m_fill);
    uint32_t high = m_bytesHigh + (low < m_bytesLow ? 1 : 0);
    m_bytesLow = low;
    m_bytesHigh = high;

    uint32_t x[16] = {};
    for (int i = 0; i < m_fill; ++i)
        x[i >> 2] |= uint32_t(m_block[size_t(i)]) << (8 * (i & 3));
    // The end marker follows the last message byte: the three bytes "abc" make x[0] 0x80636261. As
    // m_fill stays below 64, the index is at most 15.
    x[m_fill >> 2] |= uint32_t(0x80) << (8 * (m_fill & 3));
    // The length needs bytes 56 to 63. A tail of 55 puts the marker at byte 55 and still fits;
    // from 56 on, the length goes into a second block of zeros.
    if (m_fill > 55) {
        Compress(m_state, x);
        std::memset(x, 0, sizeof x);
    }
    // Bytes times eight as a 64-bit count, low word first; the top three bits of low move into
    // x[15]. Three bytes give 24 and 0.
    x[14] = low << 3;
    x[15] = (high << 3) | (low >> 29);
    Compress(m_state, x);
    m_fill = 0;
}

void YRIPEMDStream::WriteDigest(YStream& target)
{
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i) {
        // Lowest byte first, the reverse of LoadWordLE: 0x67452301 would be written as 01 23 45
        // 67.
        for (int k = 0; k < 4; ++k)
            digest[4 * i + k] = uint8_t(m_state[i] >> (8 * k));
    }
    target.Write(digest, sizeof digest);
}
