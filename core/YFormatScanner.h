#pragma once
// YFormatScanner: the reverse of YFormatter. Matches an input text against a "{0}" template and
// captures, for each placeholder, the part of the input standing where it stands; the fields are
// then read out in order as numbers or texts.
//
// Matching never fails on a mismatch: it stops, and the fields captured so far are the result.
// A placeholder followed by a literal character captures up to that character; one at the end of
// the template or before white space captures one word. White space in the template matches one
// or more white-space characters (anything up to U+0020) of the input.
#include "core/YString.h"

#include <cstdint>

class YFormatScanner {
public:
    // Matches at once; a template that ends inside a placeholder throws
    // "Formatting string ends in an argument specification." (code 0).
    YFormatScanner(const YString& format, const YString& input);
    // Copies share the block and its read cursor.
    YFormatScanner(const YFormatScanner& other) noexcept;
    YFormatScanner& operator=(const YFormatScanner& other) noexcept;
    ~YFormatScanner() { Release(); }

    // The number of placeholders met while matching; fields at or above it are not read.
    int GetCount() const noexcept;
    // The captured text of field index (0 to 31); the empty text for any other index.
    YString GetField(int index) const;
    // Whether the placeholder of field index carried 'x' (a hexadecimal field).
    bool IsHexField(int index) const noexcept;

    // The text of the next field, moving the cursor on; the empty text when none is left.
    YString TakeField();

    // Each reads the next field as a number (base 16 for an 'x' field, else 10) and returns the
    // scanner, so reads chain; with no field left nothing is stored.
    // ExtractInt64 stores the number (0 without digits) and always moves on.
    YFormatScanner& ExtractInt64(int64_t& value);
    // The narrower reads store the number cut to their width; a field without digits or sign
    // stores 0 and ends the reading: neither it nor any later field is read again.
    YFormatScanner& ExtractInt(int32_t& value);
    YFormatScanner& ExtractShort(int16_t& value);
    YFormatScanner& ExtractByte(uint8_t& value);

    static constexpr int kMaxFields = 32;

private:
    struct Block;

    void Match(const YString& format, const YString& input);
    // Reads the next field for the narrow extractions; false when no field is left.
    bool ReadNarrow(int64_t& value);
    void Release() noexcept;

    Block* m_block;
};
