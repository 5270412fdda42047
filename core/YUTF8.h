#pragma once
// The UTF-8 encoder and decoder shared by the text conversions and the UTF-8 codec.
#include "core/YString.h"

#include <cstdint>

// Encodes count characters (16-bit units, or 8-bit bytes widened) as UTF-8, handing each byte to
// put. A surrogate pair becomes one 4-byte character; an unpaired surrogate becomes U+FFFD, and
// the unit after a lone high surrogate is still encoded (dropping it would swallow a quote or a
// separator). At most 3 bytes are produced per unit.
template <class Char, class Put> void YEncodeUTF8(const Char* chars, int count, Put&& put)
{
    for (int i = 0; i < count; ++i) {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            const uint32_t next = i + 1 < count ? uint32_t(chars[i + 1]) : 0;
            if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                c = 0x10000 + (c - 0xD800) * 0x400 + (next - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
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
// dropped. Overlong forms are taken as they stand; encoded surrogates and values above U+10FFFF
// become U+FFFD.
YString YDecodeUTF8(const uint8_t* bytes, int size);
