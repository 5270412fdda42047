/*
 * Does arithmetic on unsigned numbers held as 32-bit words, lowest word first, from carry loops up
 * to modular powers and a search for primes. The free functions work on caller-supplied arrays of
 * equal length; long division is the centre, since modular multiplication, exponentiation and
 * inversion all reduce through it. Results that could overlap an input are built in scratch arrays
 * and copied out last. The prime test combines division by small primes with modular
 * exponentiation, and prime generation steps a random odd number until that test accepts it. The
 * class adds owned storage, a current length, stream input and output and hexadecimal text.
 */
#include "io/crypto/YBigInteger.h"

#include "core/YException.h"
#include "core/YRandom.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace {

// Operands of up to this many words (6432 bits) work in stack arrays; longer ones fall back to
// the heap rather than overrun them.
constexpr int kMaxWords = 201;

// Scratch words: N on the stack, or a heap block when more are asked for.
template <int N>
class Scratch {
public:
    explicit Scratch(int count)
    {
        if (count > N) {
            m_heap.resize(size_t(count));
            m_data = m_heap.data();
        }
    }
    // Not copyable because m_data may point into the object's own m_local; a memberwise copy would
    // keep pointing into the source object.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    operator uint32_t*() { return m_data; }

private:
    // Left uninitialised, while the heap block starts zeroed, so users must write each word before
    // reading it.
    uint32_t m_local[N];
    std::vector<uint32_t> m_heap;
    uint32_t* m_data = m_local;
};

using Words = Scratch<kMaxWords>;
using DoubleWords = Scratch<2 * kMaxWords + 1>;

// The number of words up to the highest non-zero one.
int Significant(const uint32_t* a, int n)
{
    while (n > 0 && a[n - 1] == 0)
        --n;
    return n;
}

bool IsZero(const uint32_t* a, int n)
{
    return Significant(a, n) == 0;
}

bool IsWord(const uint32_t* a, int n, uint32_t w)
{
    // The remaining words must all be zero, so a longer array still matches a one-word value.
    return n > 0 && a[0] == w && Significant(a + 1, n - 1) == 0;
}

// 2 is absent because the prime test settles even numbers before it uses this table.
constexpr uint32_t kSmallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47,
                                     53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};

} // namespace

uint32_t YBigAdd(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n)
{
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
        // Two full words plus a carry fit easily in 64 bits: 0xFFFFFFFF + 1 gives 0x100000000,
        // which stores 0 and carries 1.
        carry += uint64_t(a[i]) + b[i];
        dst[i] = uint32_t(carry);
        carry >>= 32;
    }
    return uint32_t(carry);
}

uint32_t YBigSub(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n)
{
    uint32_t borrow = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t d = uint64_t(a[i]) - b[i] - borrow;
        dst[i] = uint32_t(d);
        // A negative difference wraps round in 64 bits and sets bit 63; a non-negative one is
        // below 2^32 and leaves it clear. For 0 - 1 the stored word is 0xFFFFFFFF and the borrow
        // is 1.
        borrow = uint32_t(d >> 63);
    }
    return borrow;
}

uint32_t YBigSubWord(uint32_t* dst, const uint32_t* a, uint32_t w, int n)
{
    // The word to subtract enters as the borrow into word 0; from word 1 on the borrow is 0 or 1.
    uint32_t borrow = w;
    for (int i = 0; i < n; ++i) {
        uint64_t d = uint64_t(a[i]) - borrow;
        dst[i] = uint32_t(d);
        borrow = uint32_t(d >> 63);
    }
    return borrow;
}

int YBigCompare(const uint32_t* a, const uint32_t* b, int n)
{
    // The highest differing word decides, so the scan runs from the top; empty arrays compare
    // equal.
    for (int i = n - 1; i >= 0; --i) {
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

void YBigAssignWord(uint32_t* dst, uint32_t w, int n)
{
    if (n < 1)
        return;
    dst[0] = w;
    std::fill(dst + 1, dst + n, 0u);
}

void YBigCopy(uint32_t* dst, const uint32_t* src, int n)
{
    if (n > 0)
        std::memmove(dst, src, size_t(n) * 4);
}

uint32_t YBigShiftLeft(uint32_t* dst, const uint32_t* src, int s, int n)
{
    if (s < 0 || s > 31 || n < 1)
        return 0;
    // Handled apart because the code below would shift a 32-bit word by 32 - 0 = 32, which C++
    // leaves undefined.
    if (s == 0) {
        YBigCopy(dst, src, n);
        return 0;
    }
    // Taken before the loop, which overwrites this word when dst is src. For a top word of
    // 0x80000001 and s = 4 the result is 8.
    uint32_t out = src[n - 1] >> (32 - s);
    // From the top down, so dst may be src.
    for (int i = n - 1; i > 0; --i)
        dst[i] = src[i] << s | src[i - 1] >> (32 - s);
    dst[0] = src[0] << s;
    return out;
}

uint32_t YBigShiftRight(uint32_t* dst, const uint32_t* src, int s, int n)
{
    if (s < 0 || s > 31 || n < 1)
        return 0;
    if (s == 0) {
        YBigCopy(dst, src, n);
        return 0;
    }
    uint32_t out = src[0] << (32 - s);
    // Runs upwards, since each word takes bits from the one above it, which must still be
    // unshifted when dst is src.
    for (int i = 0; i < n - 1; ++i)
        dst[i] = src[i] >> s | src[i + 1] << (32 - s);
    dst[n - 1] = src[n - 1] >> s;
    return out;
}

void YBigMultiply(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n)
{
    if (n < 1)
        return;
    std::fill(dst, dst + 2 * n, 0u);
    for (int i = 0; i < n; ++i) {
        // Skipping is harmless: dst[i + n] is still zero from the fill.
        if (a[i] == 0)
            continue;
        uint64_t carry = 0;
        for (int j = 0; j < n; ++j) {
            // Cannot overflow: the largest product plus two full words, (2^32 - 1)^2 + 2(2^32 -
            // 1), is exactly 2^64 - 1.
            carry += uint64_t(a[i]) * b[j] + dst[i + j];
            dst[i + j] = uint32_t(carry);
            carry >>= 32;
        }
        // Earlier rows reach no further than dst[i + n - 1], so this word is assigned rather than
        // added to.
        dst[i + n] = uint32_t(carry);
    }
}

uint32_t YBigDivideWord(uint32_t* q, const uint32_t* a, uint32_t d, int n)
{
    if (n < 1 || d == 0)
        return 0;
    uint64_t remainder = 0;
    for (int i = n - 1; i >= 0; --i) {
        // The remainder is below d, so each quotient fits one word. Dividing the words {5, 1},
        // which is 2^32 + 5, by 7 gives 0 remainder 1 at the top, then 613566757 remainder 2.
        uint64_t current = remainder << 32 | a[i];
        q[i] = uint32_t(current / d);
        remainder = current % d;
    }
    return uint32_t(remainder);
}

void YBigDivide(uint32_t* q, uint32_t* r, const uint32_t* a, int na, const uint32_t* m, int nm)
{
    if (na < 1)
        return;
    // Clearing both outputs first makes the early returns below correct and leaves zeros in the
    // words that later steps do not write.
    std::fill(q, q + na, 0u);
    std::fill(r, r + na, 0u);
    const int k = Significant(m, nm);
    const int top = Significant(a, na);
    if (k == 0)
        return;
    // The general method reads the divisor's second word, vn[k - 2], so a one-word divisor needs
    // its own path.
    if (k == 1) {
        r[0] = YBigDivideWord(q, a, m[0], na);
        return;
    }
    if (top < k || (top == k && YBigCompare(a, m, k) < 0)) {
        YBigCopy(r, a, top);
        return;
    }

    // Knuth's algorithm D: normalise so the divisor's top bit is set, then find each quotient
    // word from an estimate on the top two words that is at most two too large.
    const int s = std::countl_zero(m[k - 1]);
    // One word more than the dividend, for the bits the normalising shift pushes out of its top.
    DoubleWords un(top + 1);
    Words vn(k);
    YBigShiftLeft(vn, m, s, k);
    un[top] = YBigShiftLeft(un, a, s, top);
    const uint64_t base = uint64_t(1) << 32;
    for (int j = top - k; j >= 0; --j) {
        uint64_t numerator = uint64_t(un[j + k]) << 32 | un[j + k - 1];
        uint64_t qhat = numerator / vn[k - 1];
        uint64_t rhat = numerator % vn[k - 1];
        // The divisor's second word refines the estimate. Dividing 2^64 by 2^32 + 1, the last step
        // first estimates 2^32; one correction makes it 0xFFFFFFFF, which is the exact quotient
        // word, with remainder 1.
        while (qhat >= base || qhat * vn[k - 2] > (rhat << 32 | un[j + k - 2])) {
            --qhat;
            rhat += vn[k - 1];
            // Once rhat exceeds 32 bits the second comparison can no longer hold, and shifting
            // rhat left by 32 would lose its high bits.
            if (rhat >= base)
                break;
        }
        // un[j .. j+k] -= qhat * vn
        uint64_t carry = 0;
        uint32_t borrow = 0;
        for (int i = 0; i < k; ++i) {
            carry += qhat * vn[i];
            uint64_t d = uint64_t(un[i + j]) - uint32_t(carry) - borrow;
            un[i + j] = uint32_t(d);
            borrow = uint32_t(d >> 63);
            carry >>= 32;
        }
        uint64_t d = uint64_t(un[j + k]) - carry - borrow;
        un[j + k] = uint32_t(d);
        if (d >> 63) {
            // The estimate was one too large: add the divisor back.
            --qhat;
            uint64_t sum = 0;
            for (int i = 0; i < k; ++i) {
                sum += uint64_t(un[i + j]) + vn[i];
                un[i + j] = uint32_t(sum);
                sum >>= 32;
            }
            // The carry out of this word is dropped on purpose; it cancels the borrow from the
            // subtraction.
            un[j + k] += uint32_t(sum);
        }
        q[j] = uint32_t(qhat);
    }
    // The remainder is below the divisor: it fits in the low k words.
    YBigShiftRight(r, un, s, k);
}

void YBigModMultiply(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* m, int n)
{
    if (n < 1)
        return;
    // The product needs 2n words, and division needs outputs separate from its inputs; copying
    // afterwards lets dst be a, b or m.
    DoubleWords product(2 * n), quotient(2 * n), remainder(2 * n);
    YBigMultiply(product, a, b, n);
    YBigDivide(quotient, remainder, product, 2 * n, m, n);
    YBigCopy(dst, remainder, n);
}

void YBigModExp(uint32_t* dst, const uint32_t* a, const uint32_t* e, const uint32_t* m, int n)
{
    if (n < 1)
        return;
    Words base(n), result(n), quotient(n);
    // Reducing the base first keeps an exponent of 1 from handing back an unreduced base.
    YBigDivide(quotient, base, a, n, m, n);
    const int top = Significant(e, n);
    if (top == 0) {
        // x^0 = 1, reduced as well (it is 0 modulo 1).
        Words one(n);
        YBigAssignWord(one, 1, n);
        YBigDivide(quotient, result, one, n, m, n);
        YBigCopy(dst, result, n);
        return;
    }
    YBigCopy(result, base, n);
    // Square and multiply from the bit below the highest set one, which the starting value already
    // covers. For e = 13 (1101 in binary) the powers run 1, then 2 and 3, then 6, then 12 and 13.
    // For e = 1 the loop does not run.
    for (int bit = 30 - std::countl_zero(e[top - 1]) + 32 * (top - 1); bit >= 0; --bit) {
        YBigModMultiply(result, result, result, m, n);
        if (e[bit / 32] >> (bit % 32) & 1)
            YBigModMultiply(result, result, base, m, n);
    }
    YBigCopy(dst, result, n);
}

void YBigModInverse(uint32_t* dst, const uint32_t* a, const uint32_t* m, int n)
{
    if (n < 1)
        return;
    // Only the coefficient of a is kept; its sign alternates, so it is kept as a magnitude and
    // the sign of the last step decides between P and m - P.
    Words p(n), q(n), x(n), y(n), k(n), remainder(n), t(n);
    DoubleWords product(2 * n);
    YBigAssignWord(p, 1, n);
    YBigAssignWord(q, 0, n);
    YBigCopy(x, a, n);
    YBigCopy(y, m, n);
    bool negative = false;
    // Euclid's steps on x and y, with p and q holding the sizes of their coefficients of a. For a
    // = 3 and m = 7, p goes 1, 0, 1, 2 over three steps; the odd count makes the sign negative, so
    // the result is 7 - 2 = 5, and 3 * 5 = 15 is 1 modulo 7.
    while (!IsZero(y, n)) {
        YBigDivide(k, remainder, x, n, y, n);
        YBigMultiply(product, k, q, n);
        YBigAdd(t, p, product, n);
        YBigCopy(p, q, n);
        YBigCopy(q, t, n);
        YBigCopy(x, y, n);
        YBigCopy(y, remainder, n);
        negative = !negative;
    }
    if (negative)
        YBigSub(dst, m, p, n);
    else
        YBigCopy(dst, p, n);
}

int YBigIsProbablePrime(const uint32_t* a, int n, int rounds)
{
    // Without leading zero words, n == 1 means that the value itself fits one word, which the base
    // selection below relies on.
    n = Significant(a, n);
    // 0 and 1 are not prime (and 1 would never end the search for an odd d below).
    if (n == 0 || (n == 1 && a[0] < 2))
        return 0;
    if ((a[0] & 1) == 0)
        return IsWord(a, n, 2) ? 1 : 0;
    Words scratch(n);
    for (uint32_t prime : kSmallPrimes) {
        if (YBigDivideWord(scratch, a, prime, n) == 0)
            return IsWord(a, n, prime) ? 1 : 0;  // a small prime is its own only divisor
    }

    Words aMinusOne(n), d(n), base(n), x(n);
    YBigSubWord(aMinusOne, a, 1, n);
    YBigCopy(d, aMinusOne, n);
    // Splits a - 1 into d * 2^s with d odd: for a = 113, 112 becomes d = 7 and s = 4.
    int s = 0;
    while ((d[0] & 1) == 0) {
        // a - 1 is even and not zero: shift whole zero words first, then bits.
        if (d[0] == 0) {
            std::memmove(static_cast<uint32_t*>(d), d + 1, size_t(n - 1) * 4);
            d[n - 1] = 0;
            s += 32;
            continue;
        }
        int shift = std::countr_zero(d[0]);
        YBigShiftRight(d, d, shift, n);
        s += shift;
    }
    for (int round = 0; round < rounds; ++round) {
        uint32_t b;
        // Bases must lie below a. A longer a exceeds every one-word base; a one-word a has passed
        // trial division, so it is above 107 and suitable bases exist.
        do
            b = uint32_t(YRandomInRange(2, 0xFFFFFFFFu));
        while (n == 1 && b >= a[0]);
        YBigAssignWord(base, b, n);
        YBigModExp(x, base, d, a, n);
        for (int j = 0;; ++j) {
            if ((j == 0 && IsWord(x, n, 1)) || YBigCompare(x, aMinusOne, n) == 0)
                break;  // this base passes
            // Squaring reached 1 from a value that was neither 1 nor a - 1, which cannot happen
            // modulo a prime.
            if (j > 0 && IsWord(x, n, 1))
                return 0;
            // Only the powers d * 2^j with j below s are examined; none of them gave a - 1, so a
            // is composite.
            if (j + 1 >= s)
                return 0;
            YBigModMultiply(x, x, x, a, n);
        }
    }
    return 1;
}

// YBigInteger

void YBigInteger::Resize(int n)
{
    n = std::max(n, 0);
    if (n == m_length)
        return;
    if (int(m_words.size()) < n)
        m_words.resize(size_t(n));
    // Words kept from an earlier, longer length may hold old values, so growing from 1 back to 3
    // words must clear words 1 and 2.
    if (n > m_length)
        std::fill(m_words.begin() + m_length, m_words.begin() + n, 0u);
    m_length = n;
}

void YBigInteger::SetWord(uint32_t w)
{
    if (m_length < 1)
        Resize(1);
    YBigAssignWord(m_words.data(), w, m_length);
}

int YBigInteger::Compare(const YBigInteger& other) const
{
    // Words beyond the shared length count only if non-zero; at most one of the two loops runs.
    const int common = std::min(m_length, other.m_length);
    for (int i = m_length - 1; i >= common; --i) {
        if (m_words[size_t(i)] != 0)
            return 1;
    }
    for (int i = other.m_length - 1; i >= common; --i) {
        if (other.m_words[size_t(i)] != 0)
            return -1;
    }
    return YBigCompare(m_words.data(), other.m_words.data(), common);
}

void YBigInteger::ModExp(YBigInteger& base, YBigInteger& exponent, YBigInteger& modulus)
{
    // Including this object's own length means it never shrinks, while shorter arguments are
    // lengthened in place with their values unchanged.
    int n = std::max({base.m_length, exponent.m_length, modulus.m_length, m_length});
    base.Resize(n);
    exponent.Resize(n);
    modulus.Resize(n);
    Resize(n);
    YBigModExp(GetWords(), base.GetWords(), exponent.GetWords(), modulus.GetWords(), n);
}

void YBigInteger::WriteWords(YStream& stream) const
{
    for (int i = 0; i < m_length; ++i) {
        uint32_t w = m_words[size_t(i)];
        uint8_t bytes[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
        stream.Write(bytes, 4);
    }
}

void YBigInteger::ReadWords(YStream& stream)
{
    for (int i = 0; i < m_length; ++i) {
        uint8_t bytes[4];
        int got = 0;
        // A stream may deliver a word in several pieces. On a failure the words already read stay
        // changed.
        while (got < 4) {
            int piece = stream.Read(bytes + got, 4 - got);
            if (piece <= 0)
                YThrowReadError();
            got += piece;
        }
        m_words[size_t(i)] = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                             uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
}

YString YBigInteger::ToHex() const
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size_t(m_length) * 8);
    // Leading zeros are kept, so one word holding 0x1F gives "0000001F".
    for (int i = m_length - 1; i >= 0; --i) {
        for (int shift = 28; shift >= 0; shift -= 4)
            text += kDigits[m_words[size_t(i)] >> shift & 15];
    }
    return YString::FromBytes(text.data(), int(text.size()));
}

void YBigInteger::Randomize()
{
    if (m_length > 0)
        YRandomSystemBytes(m_words.data(), size_t(m_length) * 4);
}

void YBigInteger::GeneratePrime(int rounds)
{
    if (m_length == 0)
        throw YException("Big integer object has not been initialized.");
    Randomize();
    m_words[0] |= 1;
    for (;;) {
        m_words[0] += 2;
        // The low word is odd, so adding 2 wraps only from 0xFFFFFFFF, to 1; a result below 2
        // therefore signals a carry.
        bool carry = m_words[0] < 2;
        for (int i = 1; carry && i < m_length; ++i)
            carry = ++m_words[size_t(i)] == 0;
        if (carry) {
            Resize(m_length + 1);
            m_words[size_t(m_length - 1)] = 1;
        }
        // Two top bits: the product of two such primes has exactly twice their bit length.
        m_words[size_t(m_length - 1)] |= 0xC0000000u;
        if (YBigIsProbablePrime(GetWords(), m_length, rounds))
            return;
    }
}
