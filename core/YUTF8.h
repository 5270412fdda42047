#pragma once
// The UTF-8 encoder and decoder shared by the text conversions and the UTF-8 codec.
#include "core/YString.h"

#include <cstdint>

// Encodes count characters (16-bit units, or 8-bit bytes widened) as UTF-8, handing each byte to
// put. A surrogate pair becomes one 4-byte character; an unpaired surrogate is dropped, and a high
// surrogate followed by anything but a low one is dropped together with that unit. At most 3
// bytes are produced per character.
template <class Char, class Put> void YEncodeUTF8(const Char* chars, int count, Put&& put)
{
    uint32_t high = 0;  // a pending high surrogate
    for (int i = 0; i < count; ++i) {
        uint32_t unit = chars[i];
        uint32_t c;
        if (high != 0) {
            uint32_t first = high;
            high = 0;
            if (unit < 0xDC00 || unit > 0xDFFF)
                continue;
            c = 0x10000 + (first - 0xD800) * 0x400 + (unit - 0xDC00);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            continue;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            continue;
        } else {
            c = unit;
        }
        if (c < 0x80) {
            put(uint8_t(c));
        } else if (c < 0x800) {
            put(uint8_t(0xC0 | (c >> 6)));
            put(uint8_t(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            put(uint8_t(0xE0 | (c >> 12)));
            put(uint8_t(0x80 | ((c >> 6) & 0x3F)));
            put(uint8_t(0x80 | (c & 0x3F)));
        } else {
            put(uint8_t(0xF0 | (c >> 18)));
            put(uint8_t(0x80 | ((c >> 12) & 0x3F)));
            put(uint8_t(0x80 | ((c >> 6) & 0x3F)));
            put(uint8_t(0x80 | (c & 0x3F)));
        }
    }
}

// Decodes UTF-8 bytes; never fails. A 0 byte outside a sequence ends the text; U+FEFF is dropped;
// characters above U+FFFF become surrogate pairs; a byte that breaks a sequence gives U+0001 and is
// consumed; stray continuation bytes and 0xF8 to 0xFF vanish; an unfinished last sequence is
// dropped. Overlong forms and encoded surrogates are taken as they stand.
YString YDecodeUTF8(const uint8_t* bytes, int size);
