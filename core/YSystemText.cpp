/*
 * Carries texts to and from the platform's UTF-8, with a test for those that would change or be
 * cut short on the way out.
 */
#include "core/YSystemText.h"

#include "platform/YPlatformUtf.h"

#include <cstring>

namespace {

bool IsEscapedByte(YChar unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

} // namespace

std::string YToSystemText(const YString& text)
{
    // One encoder for every text: it writes an escaped byte back as that byte and everything
    // else as UTF-8.
    const int length = text.GetLength();
    std::u16string units(size_t(length), u'\0');
    for (int i = 0; i < length; ++i)
        units[size_t(i)] = char16_t(text[i]);
    return YPlatformUtf8(units, true);
}

YString YFromSystemText(const std::string& text)
{
    const size_t length = strnlen(text.data(), text.size());
    const std::u16string units = YPlatformUtf16(text.data(), length, true);
    static_assert(sizeof(YChar) == sizeof(char16_t));
    return YString::FromUnits(reinterpret_cast<const YChar*>(units.data()), int(units.size()));
}

bool YIsExactSystemText(const YString& text)
{
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const YChar unit = text[i];
        // U+DC80 alone passes as an escaped byte, while U+DE00 alone fails.
        if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF && !IsEscapedByte(unit)))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // After a high surrogate the whole low range is accepted, so U+DC80 is half of a pair
            // here, not an escaped byte.
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            // Skips the low half, which the next turn could otherwise reject as unpaired.
            ++i;
        }
    }
    return true;
}
