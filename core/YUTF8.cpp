/*
 * Decodes UTF-8 in one pass over the bytes, where pending counts the continuation bytes still due
 * and value gathers their bits. Finished units go through a sink that must be flushed before the
 * text is returned.
 */
#include "core/YUTF8.h"

#include "core/YStringAppender.h"

namespace {

using UnitSink = YStringAppender<256>;

} // namespace

YString YDecodeUTF8(const uint8_t* bytes, int size)
{
    YString text;
    UnitSink sink(text);
    int pending = 0;
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        uint32_t b = bytes[i];
        if (pending == 0) {
            if (b == 0)
                break;
            if (b < 0x80) {
                sink.Put(YChar(b));
            } else if ((b & 0xE0) == 0xC0) {
                pending = 1;
                value = b & 0x1F;
            } else if ((b & 0xF0) == 0xE0) {
                pending = 2;
                value = b & 0x0F;
            } else if ((b & 0xF8) == 0xF0) {
                pending = 3;
                value = b & 0x07;
            }
            continue;
        }
        if ((b & 0xC0) != 0x80) {
            // The offending byte is not looked at again, even if it is ASCII: C3 41 yields U+0001
            // and no 'A'.
            sink.Put(YChar(1));
            pending = 0;
            continue;
        }
        // E2 82 AC: 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 0x20AC.
        value = value * 64 + (b & 0x3F);
        if (--pending > 0)
            continue;
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            sink.Put(YChar(0xFFFD));
        } else if (value > 0xFFFF) {
            sink.Put(YChar((0xD800 + ((value - 0x10000) >> 10)) & 0xFFFF));
            sink.Put(YChar((0xDC00 + ((value - 0x10000) & 0x3FF)) & 0xFFFF));
        } else if (value != 0xFEFF) {
            sink.Put(YChar(value));
        }
    }
    sink.Flush();
    return text;
}
