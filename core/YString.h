#pragma once
// YString: the text value of the whole system. Either a borrowed view of a NUL-terminated 8-bit
// constant (each byte is the character of the same number) or UTF-16 units in a shared,
// reference-counted block that is copied before it is changed.
#include "core/YByteBuffer.h"
#include "core/YListFwd.h"

#include <cstdint>

using YChar = char16_t;

class YString;
using YStringList = YList<YString, 0>;

namespace YCharFilter { class Interface; }

class YString {
public:
    // The empty text: a view of the global empty literal.
    YString() noexcept;
    // A borrowed view of an 8-bit constant; no allocation. The bytes must outlive every value
    // that views them: for any other bytes use FromBytes. A null pointer gives the empty text.
    YString(const char* literal) noexcept;
    // An owned copy of 16-bit units up to the 0 unit; a null pointer gives the empty text.
    explicit YString(const YChar* units);

    YString(const YString& other) noexcept;
    YString(YString&& other) noexcept;
    YString& operator=(const YString& other) noexcept;
    YString& operator=(YString&& other) noexcept;
    YString& operator=(const char* literal) noexcept;
    ~YString() { Release(); }

    // An owned copy of 8-bit bytes up to the NUL (or of count bytes), each widened.
    static YString FromBytes(const char* bytes);
    static YString FromBytes(const char* bytes, int count);
    // An owned copy of count 16-bit units.
    static YString FromUnits(const YChar* units, int count);
    // Owned text of one unit; the unit 0 gives a text of length 0.
    static YString FromChar(YChar unit);

    // Constructs a copy of this value in uninitialised storage and returns it.
    YString* CopyTo(void* target) const;

    // --- reading ---
    int GetLength() const noexcept { return m_length; }
    bool IsEmpty() const noexcept { return m_length == 0; }
    // The character at index (0 <= index < length); a view's byte is widened.
    YChar operator[](int index) const noexcept
    {
        return IsLiteral() ? YChar(static_cast<unsigned char>(m_bytes[index])) : m_units[index];
    }
    bool IsLiteral() const noexcept { return (m_flags & kLiteral) != 0; }
    // The units of owned text (NUL-terminated), or null for a view.
    const YChar* GetUnits() const noexcept { return IsLiteral() ? nullptr : m_units; }
    // The bytes of a view (NUL-terminated), or null for owned text.
    const char* GetLiteral() const noexcept { return IsLiteral() ? m_bytes : nullptr; }
    // The block's size in bytes and the number of values sharing it; 0 for a view.
    int GetBlockCapacity() const noexcept;
    int GetShareCount() const noexcept;
    // Exact, unit-by-unit equality (names compare with CompareNoCase instead).
    bool operator==(const YString& other) const noexcept;

    // --- making the value writable ---
    // Afterwards the value is owned, unshared and holds at least units units, terminator included.
    void Reserve(int units);
    // Releases and becomes the empty text.
    void Clear() noexcept;

    // --- appending and inserting ---
    YString& Append(const char* bytes);
    YString& Append(const YString& text);
    YString& AppendNewLine();
    YString& AppendFill(YChar unit, int count);
    YString& AppendUnits(const YChar* units, int count);
    // Inserts before index; an index above the length appends (a negative one inserts at 0).
    void InsertChar(int index, YChar unit);
    void Insert(int index, const YString& text);
    friend YString operator+(const YString& a, const YString& b);
    friend YString operator+(const char* a, const YString& b);

    // --- removing and cleaning ---
    // Removes count units from index; count is cut to the units after index.
    void Delete(int index, int count);
    void TrimLeft();
    void TrimRight();
    void Trim();
    // Replaces every unit up to U+0020 by U+0020; returns the length.
    int ControlsToSpaces();
    // Removes the units 1 to 8 and 11 to 31 (tab and line feed stay).
    void RemoveControls();
    // Removes every line feed; returns the new length.
    int RemoveLineFeeds();
    // Keeps only the units the filter accepts.
    void Filter(const YCharFilter::Interface& filter);
    // A text in which 'A' to 'Z' became lower case; this value is not changed.
    YString ToLower() const;

    // --- parts and searching ---
    YString Substring(int index, int count) const;
    int Find(YChar unit, int start = 0) const noexcept;
    int FindLast(YChar unit, int start = 0x7FFFFFFF) const noexcept;
    // Index of text at or after start, 'A' to 'Z' folded on both sides; an empty text is never found.
    int FindNoCase(const YString& text, int start = 0) const;
    int ReplaceChar(YChar unit, const YString& text);
    int ReplaceNoCase(const YString& search, const YString& replacement);
    // Applies every pair in order, pass after pass, until a pass replaces nothing. Passes are
    // bounded by the number of pairs plus one: a longer run can only be a replacement that brings
    // back its own search text, which would never end.
    int ReplaceAllNoCase(const YStringList& searches, const YStringList& replacements);
    // Appends the pieces between separators; leading separators and a trailing one add nothing.
    void Split(YChar separator, YStringList& list) const;

    // --- numbers and derived values ---
    // Digits of base (2 to 16) padded in front to width (at most 62) digits; a sign goes before the pad.
    static YString FromInt64(int64_t value, int base = 10, int width = 0, YChar pad = u'0');
    static YString FromInt(int32_t value, int base = 10, int width = 0, YChar pad = u'0');
    static YString FromUInt64(uint64_t value, int base = 10, int width = 0, YChar pad = u'0');
    // Eight upper-case hexadecimal digits of the value taken as signed.
    static YString FromHex32(uint32_t value);
    // Fixed notation with decimals digits below 10 decimals, else that many significant digits.
    static YString FromDouble(double value, int decimals);
    // printf-style text in the "C" locale, cut to 8191 characters.
    static YString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The number at the start of the text: an optional '-', then digits of base. used gets the
    // count of characters consumed.
    int64_t ToInt64(int base = 10, int* used = nullptr) const noexcept;
    // A hash for spreading names over buckets; ignores the case of 'A' to 'Z'.
    uint32_t HashNoCase() const noexcept;
    // The low bytes of the first four characters, the first in the lowest byte.
    uint32_t ToFourCharCode() const noexcept;

    // --- byte buffers and numbers read from text (YTextConversion.cpp) ---
    // With terminate a 0 unit (or byte) follows the characters and counts in the size.
    // UTF-16 units, always a new owned buffer.
    YSharedByteBuffer ToUTF16Buffer(bool terminate) const;
    // The form for system calls: owned text lends its own units (no copy); a view is widened.
    YSharedByteBuffer ToWideBuffer(bool terminate) const;
    // One byte per character: accents folded to base letters, then the low 8 bits.
    YSharedByteBuffer ToASCIIBuffer(bool terminate) const;
    // 8-bit text: a view lends its own bytes; owned text as ToASCIIBuffer.
    YSharedByteBuffer ToCharBuffer(bool terminate) const;
    // UTF-8 bytes, always a new owned buffer; unpaired surrogates are dropped.
    YSharedByteBuffer ToUTF8Buffer(bool terminate) const;
    // UTF-8: a view of ASCII bytes lends them; anything else as ToUTF8Buffer.
    YSharedByteBuffer ToUTF8Bytes(bool terminate) const;
    // size / 2 units (native order), ending early at the first 0 unit.
    static YString FromWideBuffer(const YSharedByteBuffer& buffer);
    // The bytes widened, ending early at the first 0 byte.
    static YString FromCharBuffer(const YSharedByteBuffer& buffer);
    // The decimal number at the start of the text, read in the "C" locale: leading white space,
    // an optional sign, digits with an optional '.' fraction and an optional exponent; 0.0 when
    // there is no number.
    double ToDouble() const;

    // --- comparison (names compare with CompareNoCase) ---
    // Compares text1 from start1 with text2 from start2 over at most count characters; accents
    // folded to base letters (and for CompareNoCase 'A' to 'Z' lowered). 0 when equal, else the
    // difference of the first unequal folded characters.
    static int CompareNoAccent(const YString& text1, int start1, const YString& text2, int start2,
                               int count);
    static int CompareNoCase(const YString& text1, int start1, const YString& text2, int start2,
                             int count);
    static int CompareNoCase(const YString& text1, const YString& text2)
    {
        return CompareNoCase(text1, 0, text2, 0, 0x7FFFFFFF);
    }
    static int CompareNoAccent(const YString& text1, const YString& text2)
    {
        return CompareNoAccent(text1, 0, text2, 0, 0x7FFFFFFF);
    }

private:
    static constexpr uint8_t kLiteral = 1;

    void Release() noexcept;
    void SetLength(int length) noexcept;  // stores the length and the terminator
    template <class Unit> void InsertWidened(int index, const Unit* units, int count);
    template <class Remove> void RemoveWhere(Remove remove);

    union {
        const char* m_bytes;  // a view
        YChar* m_units;       // owned text: the first unit inside the block
    };
    int32_t m_length;
    uint8_t m_flags;
};

// Constructs the empty text in uninitialised storage and returns it.
YString* YMakeEmptyString(void* place) noexcept;
