/*
 * Both converters make one pass over the input and build each code point in a 32-bit value before
 * encoding it again. Neither reports an error: bad input is replaced or, with names set, escaped,
 * and the loop goes on. The escapes of one function are what the other turns back, so their ranges
 * must stay matched.
 */
#include "platform/YPlatformUtf.h"

#include <cstdint>

std::string YPlatformUtf8(const std::u16string& units, bool names)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        // A pair is joined before the escape test, so its low half is never taken for an escaped
        // byte: D83D DE00 gives 10000 + F400 + 200 = 1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (names && c >= 0xDC80 && c < 0xDD00) {
            out += char(c - 0xDC00);
            continue;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string YPlatformUtf16(const char* bytes, size_t length, bool names)
{
    std::u16string out;
    out.reserve(length);
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        unsigned byte = text[i];
        uint32_t c;
        int extra;
        if (byte < 0x80) {
            c = byte;
            extra = 0;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            extra = 3;
        } else {
            out += names ? char16_t(0xDC00 + byte) : u'\xFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra && ok; ++k) {
            if (i + size_t(k) >= length || (text[i + size_t(k)] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (text[i + size_t(k)] & 0x3F);
        }
        // Indexed by the count of continuation bytes; a smaller value is overlong, as C0 80, which
        // decodes to 0.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) || c < kSmallest[extra]) {
            // Only the lead byte is used up, and the bytes after it are tried afresh: E2 82 41
            // gives two replacements, then the letter A.
            out += names ? char16_t(0xDC00 + byte) : u'\xFFFD';
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}
