/*
 * Checks unsigned big-number arithmetic on arrays of 32-bit words, least significant word first,
 * and then the YBigInteger class that holds such an array. Hexadecimal texts, from the included
 * case tables or written in the tests, become word vectors through Parse, and expected results are
 * padded to the length of the output so that whole vectors can be compared. The free functions get
 * bare pointers and a word count, so every buffer must have its full size before the call. The
 * class tests build their values with Integer and also cover length changes, streams and prime
 * generation.
 */
#include "core/YException.h"
#include "io/crypto/YBigInteger.h"
#include "io/streams/YMemoryStream.h"
#include "tests/io/ByteVectorStream.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Words = std::vector<uint32_t>;

// The numbers are hexadecimal texts and n is the word count of both operands; the product takes 2n
// words. The borrow of the subtraction has no field, since it is 1 exactly when compare is
// negative.
struct ArithmeticCase {
    int n;
    const char *a, *b, *sum, *difference, *product;
    uint32_t carry;
    int compare;
};
struct DivideCase {
    const char *a, *m, *quotient, *remainder;
};
struct ModExpCase {
    const char *a, *e, *m, *result;
};
// The inverse is the number that gives 1 when multiplied by a modulo m.
struct ModInverseCase {
    const char *a, *m, *inverse;
};
struct PrimeCase {
    const char* number;
    bool prime;
};

#include "tests/io/YBigIntegerCases.inc"

// The words of a hexadecimal text (most significant digit first), at least n of them.
Words Parse(const std::string& hex, int n = 0)
{
    // Eight digits fill a word and a partial group still needs one, so 9 digits give (9 + 7) / 8 =
    // 2 words.
    Words words((hex.size() + 7) / 8);
    for (size_t i = 0; i < hex.size(); ++i) {
        size_t fromEnd = hex.size() - 1 - i;
        uint32_t digit = uint32_t(std::stoul(hex.substr(i, 1), nullptr, 16));
        // Digits are placed by their distance from the end. In "123456789" the leading 1 has
        // distance 8 and lands in word 1 unshifted, giving {0x23456789, 1}.
        words[fromEnd / 8] |= digit << (4 * (fromEnd % 8));
    }
    // Leading zero words go first, so "0" becomes an empty vector unless n asks for more. The
    // padding below only lengthens: a value that needs more than n words keeps them all.
    while (!words.empty() && words.back() == 0)
        words.pop_back();
    if (int(words.size()) < n)
        words.resize(size_t(n));
    return words;
}

// Counts significant words only, so leading zeros in the text do not matter and zero counts as 0
// words.
int WordCount(const std::string& hex)
{
    return int(Parse(hex).size());
}

// Quotient and remainder both get as many words as the dividend, whatever the divisor's length, so
// expected values must be padded to a.size().
Words Divide(const Words& a, const Words& m, Words* remainder)
{
    Words q(a.size()), r(a.size());
    YBigDivide(q.data(), r.data(), a.data(), int(a.size()), m.data(), int(m.size()));
    *remainder = r;
    return q;
}

// Keeps the given length, zero words at the top included, which the tests on differing lengths
// depend on.
YBigInteger Integer(const Words& words)
{
    YBigInteger value;
    value.Resize(int(words.size()));
    std::copy(words.begin(), words.end(), value.GetWords());
    return value;
}

} // namespace

TEST(YBigArithmetic, AddSubtractMultiplyCompareAgainstPython)
{
    for (const ArithmeticCase& c : kArithmeticCases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        const int n = c.n;
        // The static_cast is needed: dst(size_t(n)) would declare a function named dst with a
        // parameter n. The product's 2 * n cannot be read as a parameter, so a plain size_t( )
        // works there.
        Words a = Parse(c.a, n), b = Parse(c.b, n), dst(static_cast<size_t>(n)), product(size_t(2 * n));
        EXPECT_EQ(YBigCompare(a.data(), b.data(), n), c.compare);
        EXPECT_EQ(YBigAdd(dst.data(), a.data(), b.data(), n), c.carry);
        EXPECT_EQ(dst, Parse(c.sum, n));
        EXPECT_EQ(YBigSub(dst.data(), a.data(), b.data(), n), c.compare < 0 ? 1u : 0u);
        EXPECT_EQ(dst, Parse(c.difference, n));
        YBigMultiply(product.data(), a.data(), b.data(), n);
        EXPECT_EQ(product, Parse(c.product, 2 * n));
        // The destination may be a source.
        YBigAdd(a.data(), a.data(), b.data(), n);
        EXPECT_EQ(a, Parse(c.sum, n));
    }
}

TEST(YBigArithmetic, WordOperationsAndShifts)
{
    Words a = {0, 0, 1}, dst(3);
    EXPECT_EQ(YBigSubWord(dst.data(), a.data(), 1, 3), 0u);  // the borrow runs through two words
    EXPECT_EQ(dst, (Words{0xFFFFFFFF, 0xFFFFFFFF, 0}));
    // Taking 1 from zero borrows out of the top word, and that borrow is the return value. The
    // unnamed vector lives until the end of the statement, so its pointer stays valid during the
    // call.
    EXPECT_EQ(YBigSubWord(dst.data(), Words{0, 0}.data(), 1, 2), 1u);

    YBigAssignWord(dst.data(), 7, 3);
    EXPECT_EQ(dst, (Words{7, 0, 0}));

    Words x = {0x89ABCDEF, 0x01234567, 0xF0000001};
    // The return value holds the bits pushed out of the top word, at the low end: 0xF0000001 loses
    // its leading F, giving 0xF.
    EXPECT_EQ(YBigShiftLeft(dst.data(), x.data(), 4, 3), 0xFu);
    EXPECT_EQ(dst, (Words{0x9ABCDEF0, 0x12345678, 0x00000010}));
    // Shifting right returns the lost bits at the high end instead: the last digit F of 0x89ABCDEF
    // comes back as 0xF0000000.
    EXPECT_EQ(YBigShiftRight(dst.data(), x.data(), 4, 3), 0xF0000000u);
    EXPECT_EQ(dst, (Words{0x789ABCDE, 0x10123456, 0x0F000000}));
    // A shift by zero is a case of its own, because moving bits between words by 32 - 0 would
    // shift a 32-bit word by 32, which C++ leaves undefined. The result must be a plain copy.
    EXPECT_EQ(YBigShiftLeft(dst.data(), x.data(), 0, 3), 0u);
    EXPECT_EQ(dst, x);
    // Out of range, nothing happens.
    Words untouched = {1, 2, 3};
    EXPECT_EQ(YBigShiftLeft(untouched.data(), x.data(), 32, 3), 0u);
    EXPECT_EQ(YBigShiftRight(untouched.data(), x.data(), -1, 3), 0u);
    EXPECT_EQ(untouched, (Words{1, 2, 3}));
    // In place.
    YBigShiftLeft(x.data(), x.data(), 8, 3);
    // The top word F0000001 loses F0 and takes 01 from the word below it, giving 00000101.
    EXPECT_EQ(x, (Words{0xABCDEF00, 0x23456789, 0x00000101}));

    Words q(2);
    EXPECT_EQ(YBigDivideWord(q.data(), Words{5, 1}.data(), 3, 2), 0u);  // 2^32 + 5 = 3 * 1431655767
    EXPECT_EQ(q, (Words{0x55555557, 0}));
    // A zero divisor and a zero length both return 0.
    EXPECT_EQ(YBigDivideWord(q.data(), Words{5, 1}.data(), 0, 2), 0u);
    EXPECT_EQ(YBigDivideWord(q.data(), Words{5, 1}.data(), 3, 0), 0u);
}

TEST(YBigDivide, AgainstPython)
{
    for (const DivideCase& c : kDivideCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.m);
        // The dividend gets at least one word, so that a dividend of zero is still passed as a
        // real array.
        Words a = Parse(c.a, 1), m = Parse(c.m), r;
        Words q = Divide(a, m, &r);
        EXPECT_EQ(q, Parse(c.quotient, int(a.size())));
        EXPECT_EQ(r, Parse(c.remainder, int(a.size())));
        // Zero words above the values change nothing.
        Words longA = Parse(c.a, int(a.size()) + 2), longM = Parse(c.m, int(m.size()) + 1);
        // Long division estimates from the divisor's leading word, so a zero word on top has to be
        // skipped rather than used.
        q = Divide(longA, longM, &r);
        EXPECT_EQ(q, Parse(c.quotient, int(longA.size())));
        EXPECT_EQ(r, Parse(c.remainder, int(longA.size())));
    }
}

TEST(YBigDivide, EdgeCases)
{
    struct Case {
        const char *a, *m, *quotient, *remainder;
    };
    // The last two rows reach a rare step of long division: a quotient word estimated from the
    // leading words is one too large, the subtraction goes below zero, and the divisor is added
    // back.
    const Case cases[] = {
        {"123456789ABCDEF0123", "7", "299C335CCF668FDB97", "2"},  // a one-word divisor
        {"FFFFFFFF", "100000000", "0", "FFFFFFFF"},               // a shorter dividend
        {"1FFFFFFFF", "200000000", "0", "1FFFFFFFF"},             // as long, but smaller
        {"ABCDEF0123456789", "ABCDEF0123456789", "1", "0"},       // equal
        // Quotient words that need the divisor added back once.
        {"7FFFFFFF800000000000000000000000", "800000000000000000000001", "FFFFFFFE",
         "7FFFFFFFFFFFFFFF00000002"},
        {"8000000000000000000000000003", "20000000000000000001", "3FFFFFFFF",
         "1FFFFFFFFFFC00000004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.m);
        Words a = Parse(c.a), r;
        Words q = Divide(a, Parse(c.m), &r);
        EXPECT_EQ(q, Parse(c.quotient, int(a.size())));
        EXPECT_EQ(r, Parse(c.remainder, int(a.size())));
    }
    // A zero divisor leaves both results zero.
    Words r;
    // Words{0} is a vector of one zero word, matching the one-word dividend; Words(0) would be
    // empty.
    EXPECT_EQ(Divide(Parse("12345"), Words{0, 0}, &r), Words{0});
    EXPECT_EQ(r, Words{0});
}

TEST(YBigModular, ExponentiationAgainstPython)
{
    for (const ModExpCase& c : kModExpCases) {
        SCOPED_TRACE(std::string(c.a) + " ^ " + c.e + " mod " + c.m);
        // The function takes a single length for all operands, so the longest value, which may be
        // the exponent, sets it and the others are padded with zero words.
        const int n = std::max({WordCount(c.a), WordCount(c.e), WordCount(c.m)});
        Words a = Parse(c.a, n), e = Parse(c.e, n), m = Parse(c.m, n), dst(static_cast<size_t>(n));
        YBigModExp(dst.data(), a.data(), e.data(), m.data(), n);
        EXPECT_EQ(dst, Parse(c.result, n));
    }
}

TEST(YBigModular, InverseAgainstPython)
{
    for (const ModInverseCase& c : kModInverseCases) {
        SCOPED_TRACE(std::string(c.a) + " mod " + c.m);
        const int n = std::max(WordCount(c.a), WordCount(c.m));
        Words a = Parse(c.a, n), m = Parse(c.m, n), dst(static_cast<size_t>(n));
        YBigModInverse(dst.data(), a.data(), m.data(), n);
        EXPECT_EQ(dst, Parse(c.inverse, n));
    }
}

TEST(YBigModular, SmallExamples)
{
    Words dst(1);
    // 3 * 4 = 12 = 11 + 1, so 4 is the inverse of 3 modulo 11.
    YBigModInverse(dst.data(), Words{3}.data(), Words{11}.data(), 1);
    EXPECT_EQ(dst[0], 4u);
    // 4^13 = 67108864 = 497 * 135027 + 445.
    YBigModExp(dst.data(), Words{4}.data(), Words{13}.data(), Words{497}.data(), 1);
    EXPECT_EQ(dst[0], 445u);
    YBigModMultiply(dst.data(), Words{0xFFFFFFFF}.data(), Words{0xFFFFFFFF}.data(),
                    Words{1000003}.data(), 1);
    // The square of 2^32 - 1 still fits in 64 bits, so the compiler's own arithmetic can supply
    // the expected value.
    EXPECT_EQ(dst[0], uint32_t(0xFFFFFFFFull * 0xFFFFFFFFull % 1000003));
    // An exponent of one still reduces the base; an exponent of zero gives 1.
    YBigModExp(dst.data(), Words{500}.data(), Words{1}.data(), Words{497}.data(), 1);
    // 500 - 497 = 3.
    EXPECT_EQ(dst[0], 3u);
    YBigModExp(dst.data(), Words{500}.data(), Words{0}.data(), Words{497}.data(), 1);
    EXPECT_EQ(dst[0], 1u);
}

TEST(YBigPrime, KnownPrimesAndComposites)
{
    for (const PrimeCase& c : kPrimeCases) {
        SCOPED_TRACE(c.number);
        Words a = Parse(c.number);
        EXPECT_EQ(YBigIsProbablePrime(a.data(), int(a.size()), 20), c.prime ? 1 : 0);
    }
    // These are 2^31 - 1 and 2^61 - 1; the second has 32 bits in its low word and 29 in its high
    // word.
    const Words mersenne31 = {0x7FFFFFFF}, mersenne61 = {0xFFFFFFFF, 0x1FFFFFFF};
    EXPECT_EQ(YBigIsProbablePrime(mersenne31.data(), 1, 20), 1);
    EXPECT_EQ(YBigIsProbablePrime(mersenne61.data(), 2, 20), 1);
    // With a zero word above: the test looks at the value, not the array length.
    const Words padded = {0x7FFFFFFF, 0};
    EXPECT_EQ(YBigIsProbablePrime(padded.data(), 2, 20), 1);
}

TEST(YBigPrime, SmallNumbers)
{
    // The parameter is a local copy whose address serves as an array of one word.
    auto isPrime = [](uint32_t value) { return YBigIsProbablePrime(&value, 1, 10); };
    // Even numbers, multiples of every odd prime up to 107 and 109 squared are composite.
    for (uint32_t even : {0u, 4u, 1000u, 0xFFFFFFFEu})
        EXPECT_EQ(isPrime(even), 0) << even;
    const uint32_t smallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47,
                                    53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};
    for (uint32_t p : smallPrimes) {
        // The largest product, 107 * 2147489 = 229781323, fits in 32 bits, so nothing wraps and p
        // really is a factor.
        EXPECT_EQ(isPrime(p * 2147489u), 0) << p;  // 2147489 is prime and above 107
        EXPECT_EQ(isPrime(p * p), 0) << p;
        // The primes themselves, like 2, are prime.
        EXPECT_EQ(isPrime(p), 1) << p;
    }
    EXPECT_EQ(isPrime(2), 1);
    // 109 * 109 = 11881 is the smallest odd composite with no prime factor up to 107, so dividing
    // by those primes cannot expose it.
    EXPECT_EQ(isPrime(109 * 109), 0);
    EXPECT_EQ(isPrime(109), 1);
    EXPECT_EQ(isPrime(1), 0);  // has no odd part to test: must not loop
    EXPECT_EQ(isPrime(2147489), 1);
}

TEST(YBigInteger, CompareByValueAcrossLengths)
{
    YBigInteger a = Integer({5, 7}), b = Integer({5, 7, 0, 0});
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_EQ(b.Compare(a), 0);
    EXPECT_EQ(Integer({5, 7, 0, 1}).Compare(a), 1);  // a non-zero excess word decides
    EXPECT_EQ(a.Compare(Integer({0, 0, 1})), -1);
    EXPECT_EQ(Integer({5, 8}).Compare(b), 1);        // only the highest common word differs
    // The low word is larger here, 6 against 5, but the higher word, 6 against 7, decides.
    EXPECT_EQ(Integer({6, 6}).Compare(b), -1);
    // An integer without any words compares as zero.
    EXPECT_EQ(YBigInteger().Compare(Integer({0})), 0);
}

TEST(YBigInteger, ResizeSetWordAndHex)
{
    YBigInteger value;
    EXPECT_EQ(U16(value.ToHex()), u"");
    value.SetWord(0xABC);
    EXPECT_EQ(value.GetLength(), 1);
    value.Resize(2);
    // Each word in use prints as eight digits, leading zeros included, so the text also shows the
    // length.
    EXPECT_EQ(U16(value.ToHex()), u"0000000000000ABC");
    value.GetWords()[1] = 0x12;
    // Shrinking drops the word that holds 0x12. If growing merely raised the length again, that
    // old value would reappear in the number.
    value.Resize(1);
    value.Resize(3);  // words that come back into use are zero
    EXPECT_EQ(U16(value.ToHex()), u"000000000000000000000ABC");
    value.GetWords()[2] = 9;
    value.SetWord(1);  // every other word in use is cleared
    EXPECT_EQ(U16(value.ToHex()), u"000000000000000000000001");
    EXPECT_EQ(U16(Integer({1, 0}).ToHex()), u"0000000000000001");
    EXPECT_EQ(U16(Integer({0x89ABCDEF, 0xFEDCBA98}).ToHex()), u"FEDCBA9889ABCDEF");
}

TEST(YBigInteger, ModExpBringsOperandsToOneLength)
{
    YBigInteger base = Integer({4}), exponent = Integer({13, 0, 0}), modulus = Integer({497, 0}),
                result;
    // The exponent is longest with three words. The base object itself, not a copy, is lengthened
    // to match, which callers can see afterwards; its value stays the same.
    result.ModExp(base, exponent, modulus);
    EXPECT_EQ(result.GetLength(), 3);
    EXPECT_EQ(base.GetLength(), 3);
    EXPECT_EQ(result.Compare(Integer({445})), 0);
}

TEST(YBigInteger, WordsOnAStream)
{
    YBigInteger value = Integer({0x04030201, 0x08070605});
    ByteVectorStream stream;
    value.WriteWords(stream);
    // Each word goes out low byte first, so 0x04030201 becomes 01 02 03 04, in one Write per word.
    // None of the bytes is zero, which allows comparison with a plain string literal.
    EXPECT_EQ(stream.data, "\x01\x02\x03\x04\x05\x06\x07\x08");
    EXPECT_EQ(stream.writes, 2);

    // Read back from a stream that delivers one byte per call.
    ByteVectorStream pieces(stream.data, 1);
    YBigInteger copy;
    // The length set here tells ReadWords how much to take: two words, eight bytes.
    copy.Resize(2);
    copy.ReadWords(pieces);
    EXPECT_EQ(copy.Compare(value), 0);

    // Seven bytes complete the first word but leave the second one byte short.
    ByteVectorStream shortStream("\x01\x02\x03\x04\x05\x06\x07");
    EXPECT_YEXCEPTION(copy.ReadWords(shortStream), u"Could not read required data from stream.",
                      256)
        << "a short stream";
}

TEST(YBigInteger, GeneratePrime)
{
    YBigInteger empty;
    EXPECT_YEXCEPTION(empty.GeneratePrime(10), u"Big integer object has not been initialized.", 0)
        << "an empty integer";

    YBigInteger first, second;
    for (YBigInteger* prime : {&first, &second}) {
        prime->Resize(4);
        prime->GeneratePrime(20);
        ASSERT_EQ(prime->GetLength(), 4);
        const uint32_t* words = prime->GetWords();
        // Word 3 is the most significant. With its top two bits set the prime is at least 3/4 of
        // 2^128, so the product of two such primes always fills 256 bits.
        EXPECT_EQ(words[3] & 0xC0000000u, 0xC0000000u);
        EXPECT_EQ(words[0] & 1u, 1u);
        // Fermat's test with base 3, through the exponentiation rather than the prime test.
        Words three = {3, 0, 0, 0}, pMinusOne(4), result(4);
        // For a prime p other than 3, 3^(p-1) mod p is 1. Since p is odd, subtracting 1 only
        // clears its lowest bit and no borrow arises.
        YBigSubWord(pMinusOne.data(), words, 1, 4);
        YBigModExp(result.data(), three.data(), pMinusOne.data(), words, 4);
        EXPECT_EQ(result, (Words{1, 0, 0, 0}));
    }
    // The system's random source: two primes never coincide.
    EXPECT_NE(first.Compare(second), 0);
}
