#pragma once
// Test helpers: YString values as std::u16string or UTF-8 for comparisons and readable failure
// messages.
#include "core/YByteBuffer.h"
#include "core/YString.h"

#include <ostream>
#include <string>

inline std::u16string U16(const YString& text)
{
    std::u16string units;
    for (int i = 0; i < text.GetLength(); ++i)
        units.push_back(text[i]);
    return units;
}

inline std::string YTestUtf8(const YString& text)
{
    YSharedByteBuffer bytes = text.ToUTF8Buffer(false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// Prints ASCII as is and everything else as \uXXXX.
inline void PrintTo(const YString& text, std::ostream* out)
{
    static const char kHex[] = "0123456789ABCDEF";
    *out << '"';
    for (int i = 0; i < text.GetLength(); ++i) {
        YChar c = text[i];
        if (c >= 32 && c < 127) {
            *out << char(c);
        } else {
            *out << "\\u" << kHex[c >> 12] << kHex[(c >> 8) & 15] << kHex[(c >> 4) & 15]
                 << kHex[c & 15];
        }
    }
    *out << '"';
}
