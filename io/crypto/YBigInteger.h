#pragma once
// Unsigned big integers for the RSA stream: YBigInteger objects owning arrays of 32-bit words
// (least significant first) and the word-array arithmetic under them, up to modular
// exponentiation, inversion and a probable-prime test.
// Not for protecting secrets: nothing here runs in constant time.
#include "core/YString.h"

#include <cstdint>
#include <vector>

class YStream;

// Word-array functions. Arrays hold n words each unless stated. Destinations may be the same
// array as a source, except for YBigMultiply and YBigDivide, whose outputs must be separate.

// dst = a + b; returns the carry out (0 or 1).
uint32_t YBigAdd(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n);
// dst = a - b; returns the borrow out (0 or 1).
uint32_t YBigSub(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n);
// dst = a - w; returns the borrow out.
uint32_t YBigSubWord(uint32_t* dst, const uint32_t* a, uint32_t w, int n);
// 1 when a > b, -1 when a < b, 0 when equal.
int YBigCompare(const uint32_t* a, const uint32_t* b, int n);
void YBigAssignWord(uint32_t* dst, uint32_t w, int n);
void YBigCopy(uint32_t* dst, const uint32_t* src, int n);
// dst = src << s for 0 <= s <= 31 (any other s does nothing); returns the bits shifted out of the
// top word.
uint32_t YBigShiftLeft(uint32_t* dst, const uint32_t* src, int s, int n);
// dst = src >> s for 0 <= s <= 31 (any other s does nothing); returns the bits shifted out of
// word 0, at the top of the result.
uint32_t YBigShiftRight(uint32_t* dst, const uint32_t* src, int s, int n);
// dst (2n words) = a * b.
void YBigMultiply(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n);
// q = a / d; returns a mod d. Nothing happens, and 0 is returned, when n or d is 0.
uint32_t YBigDivideWord(uint32_t* q, const uint32_t* a, uint32_t d, int n);
// q = a / m and r = a mod m, for a of na words and m of nm words; q and r hold na words each.
// A zero m leaves q and r zero.
void YBigDivide(uint32_t* q, uint32_t* r, const uint32_t* a, int na, const uint32_t* m, int nm);
// dst = a * b mod m.
void YBigModMultiply(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* m, int n);
// dst = a^e mod m.
void YBigModExp(uint32_t* dst, const uint32_t* a, const uint32_t* e, const uint32_t* m, int n);
// dst = the inverse of a modulo m, by the extended Euclidean algorithm; meaningful only when a
// and m are coprime (callers check).
void YBigModInverse(uint32_t* dst, const uint32_t* a, const uint32_t* m, int n);
// 1 when a passes trial division by the odd primes up to 107 and rounds Miller-Rabin rounds
// with random bases, 0 when a is composite (or below 2).
int YBigIsProbablePrime(const uint32_t* a, int n, int rounds);

class YBigInteger {
public:
    YBigInteger() = default;

    // The number of words in use; 0 means not initialised.
    int GetLength() const { return m_length; }
    uint32_t* GetWords() { return m_words.data(); }
    const uint32_t* GetWords() const { return m_words.data(); }

    // Sets the number of words in use; new words are 0. Storage only grows.
    void Resize(int n);
    // The value becomes w (at least one word in use).
    void SetWord(uint32_t w);
    // 1, 0 or -1; integers of different lengths compare by value.
    int Compare(const YBigInteger& other) const;
    // this = base^exponent mod modulus; all four are first brought to the longest of their
    // lengths.
    void ModExp(YBigInteger& base, YBigInteger& exponent, YBigInteger& modulus);

    // Each word in use as 4 little-endian bytes, word 0 first.
    void WriteWords(YStream& stream) const;
    // Reads every word in use likewise; throws "Could not read required data from stream."
    // (code 256) when the stream ends early.
    void ReadWords(YStream& stream);
    // The words from the most significant down, 8 upper-case digits each; "" for length 0.
    YString ToHex() const;

    // Fills every word in use from the operating system's random source.
    void Randomize();
    // A random probable prime of the current length with its two top bits set. Throws
    // "Big integer object has not been initialized." (code 0) at length 0.
    void GeneratePrime(int rounds);

private:
    std::vector<uint32_t> m_words;  // its size is the capacity
    int32_t m_length = 0;
};
