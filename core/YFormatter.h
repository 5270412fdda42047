#pragma once
// YFormatter: fills a message template with numbered placeholders ("creating file {0} ({1} of {2})")
// with arguments supplied one after another, in the order of the placeholders' numbers.
//
// Placeholder: '{', a number (0 to 31; "{}" is 0), options, '}'. Options: ' ' or '0' and a width
// (pad for integers), '.' and a precision (decimals of doubles, 4 by default), '+' (plus sign),
// 'x' (upper-case hexadecimal); other characters are separators and ignored. "{{" is '{', and '}'
// followed by any character is that character. A "{n}" whose number is outside 0 to 31 is
// literal text.
#include "core/YString.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

class YFormatter {
public:
    // Parses the template; one that ends inside a placeholder throws
    // "Formatting string ends in an argument specification." (code 0).
    explicit YFormatter(const YString& format);
    // Copies share the parsed block and its state.
    YFormatter(const YFormatter& other) noexcept;
    YFormatter& operator=(const YFormatter& other) noexcept;
    ~YFormatter() { Release(); }

    // Each Arg fills the next placeholder and returns this formatter, so calls chain. An argument
    // with no placeholder left for it inserts nothing.
    YFormatter& Arg(const YString& text);
    YFormatter& Arg(const char* literal) { return Arg(YString(literal)); }
    YFormatter& Arg(double value);
    // Signed integers are widened with their sign, unsigned ones without.
    template <std::integral T> YFormatter& Arg(T value)
    {
        if constexpr (std::is_signed_v<T>)
            return ArgSigned(int64_t(value));
        else
            return ArgUnsigned(uint64_t(value));
    }

    // The text so far: the template's literal text with the arguments supplied until now.
    YString GetText() const;

    static constexpr int kMaxPlaceholders = 32;

private:
    struct Block;

    YFormatter& ArgSigned(int64_t value);
    YFormatter& ArgUnsigned(uint64_t value);
    void Insert(YString text);
    void Release() noexcept;

    Block* m_block;
};
