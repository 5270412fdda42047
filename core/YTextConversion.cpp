#include "core/YTextConversion.h"

#include "core/YException.h"
#include "core/YFoldAccent.h"
#include "core/YTranslationTable.h"
#include "core/YUTF8.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

// Wide buffers lend the units of owned text as they lie in memory; the system's UTF-16 is
// little-endian, so that layout must be it.
static_assert(std::endian::native == std::endian::little, "UTF-16 buffers are little-endian");

namespace {

[[noreturn]] void ThrowConversionOutOfMemory()
{
    throw YException("Out of memory.");
}

int CheckedSize(int64_t size)
{
    if (size > INT_MAX)
        ThrowConversionOutOfMemory();
    return int(size);
}

YSharedByteBuffer NewOwned(int size)
{
    YSharedByteBuffer buffer;
    buffer.GetBuffer().Resize(size);
    return buffer;
}

YSharedByteBuffer Borrowed(const void* data, int size)
{
    YSharedByteBuffer buffer;
    buffer.GetBuffer().Borrow(data, size);
    return buffer;
}

// Calls f with the characters of text: unsigned bytes of a view, or units of owned text.
template <class F> decltype(auto) WithTextUnits(const YString& text, F&& f)
{
    if (const char* bytes = text.GetLiteral())
        return f(reinterpret_cast<const unsigned char*>(bytes));
    return f(text.GetUnits());
}

locale_t ConversionLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the decimal number at the start of s (white space, sign, digits, fraction,
// exponent), or 0 when there is none. begin gets the index after the white space.
int NumberLength(const char* s, int length, int& begin)
{
    int i = 0;
    while (i < length && IsSpace(s[i]))
        ++i;
    begin = i;
    if (i < length && (s[i] == '+' || s[i] == '-'))
        ++i;
    int digits = 0;
    for (; i < length && IsDigit(s[i]); ++i)
        ++digits;
    if (i < length && s[i] == '.')
        for (++i; i < length && IsDigit(s[i]); ++i)
            ++digits;
    if (digits == 0)
        return 0;
    if (i < length && (s[i] == 'e' || s[i] == 'E')) {
        int j = i + 1;
        if (j < length && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < length && IsDigit(s[j])) {
            while (j < length && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i - begin;
}

} // namespace

// ---------------------------------------------------------------- text to bytes

YSharedByteBuffer YString::ToUTF16Buffer(bool terminate) const
{
    int units = CheckedSize(int64_t(m_length) + (terminate ? 1 : 0));
    YSharedByteBuffer result = NewOwned(CheckedSize(2 * int64_t(units)));
    auto* out = reinterpret_cast<YChar*>(result.GetBuffer().GetData());
    WithTextUnits(*this, [&](const auto* chars) {
        for (int i = 0; i < m_length; ++i)
            out[i] = YChar(chars[i]);
    });
    if (terminate)
        out[m_length] = 0;
    return result;
}

YSharedByteBuffer YString::ToWideBuffer(bool terminate) const
{
    if (IsLiteral())
        return ToUTF16Buffer(terminate);
    // Owned text always keeps a 0 unit after its characters, so the terminator is already there.
    return Borrowed(m_units, 2 * (m_length + (terminate ? 1 : 0)));
}

YSharedByteBuffer YString::ToASCIIBuffer(bool terminate) const
{
    YSharedByteBuffer result = NewOwned(CheckedSize(int64_t(m_length) + (terminate ? 1 : 0)));
    uint8_t* out = result.GetBuffer().GetData();
    WithTextUnits(*this, [&](const auto* chars) {
        for (int i = 0; i < m_length; ++i)
            out[i] = uint8_t(YFoldAccent(YChar(chars[i])) & 0xFF);
    });
    if (terminate)
        out[m_length] = 0;
    return result;
}

YSharedByteBuffer YString::ToCharBuffer(bool terminate) const
{
    if (IsLiteral())
        return Borrowed(m_bytes, m_length + (terminate ? 1 : 0));
    return ToASCIIBuffer(terminate);
}

YSharedByteBuffer YString::ToUTF8Buffer(bool terminate) const
{
    // 3 bytes per unit always suffice; the buffer is shrunk to what was written.
    YSharedByteBuffer result = NewOwned(CheckedSize(3 * int64_t(m_length) + 1));
    uint8_t* out = result.GetBuffer().GetData();
    int written = 0;
    WithTextUnits(*this, [&](const auto* chars) {
        YEncodeUTF8(chars, m_length, [&](uint8_t byte) { out[written++] = byte; });
    });
    if (terminate)
        out[written++] = 0;
    result.GetBuffer().Resize(written);
    return result;
}

YSharedByteBuffer YString::ToUTF8Bytes(bool terminate) const
{
    // A view's bytes are its characters; lent as UTF-8 they are exact only while all are ASCII.
    if (IsLiteral()) {
        auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
        if (std::all_of(m_bytes, m_bytes + m_length, isAscii))
            return Borrowed(m_bytes, m_length + (terminate ? 1 : 0));
    }
    return ToUTF8Buffer(terminate);
}

// ---------------------------------------------------------------- bytes to text

YString YString::FromWideBuffer(const YSharedByteBuffer& buffer)
{
    const uint8_t* bytes = buffer.GetData();
    int available = buffer.GetSize() / 2, count = 0;
    while (count < available && (bytes[2 * count] | bytes[2 * count + 1]) != 0)
        ++count;
    if (count == 0)
        return YString();
    YString text;
    text.Reserve(count + 1);
    std::memcpy(text.m_units, bytes, size_t(count) * sizeof(YChar));  // the data may be unaligned
    text.SetLength(count);
    return text;
}

YString YString::FromCharBuffer(const YSharedByteBuffer& buffer)
{
    const auto* bytes = reinterpret_cast<const char*>(buffer.GetData());
    int size = buffer.GetSize();
    const void* zero = size > 0 ? std::memchr(bytes, 0, size_t(size)) : nullptr;
    return FromBytes(bytes, zero ? int(static_cast<const char*>(zero) - bytes) : size);
}

// ---------------------------------------------------------------- numbers

double YString::ToDouble() const
{
    YSharedByteBuffer buffer = ToCharBuffer(true);
    const auto* s = reinterpret_cast<const char*>(buffer.GetData());
    int begin = 0;
    int length = NumberLength(s, buffer.GetSize() - 1, begin);
    if (length == 0)
        return 0.0;
    // Only the number itself goes to the C library, so nothing beyond it (hexadecimal forms,
    // "inf", "nan") is read.
    std::string number(s + begin, size_t(length));
    return strtod_l(number.c_str(), nullptr, ConversionLocale());
}

int YHexDigitValue(YChar character)
{
    if (character >= u'0' && character <= u'9')
        return character - u'0';
    if (character >= u'A' && character <= u'F')
        return character - u'A' + 10;
    if (character >= u'a' && character <= u'f')
        return character - u'a' + 10;
    throw YException(YTranslate("Invalid character to be converted to a number."));
}

YColor YColorFromHexText(const YString& text)
{
    auto v = uint64_t(text.ToInt64(16));
    auto byte = [v](int shift) { return uint8_t(v >> shift); };
    if (text.GetLength() == 8)
        return YColor{byte(8), byte(16), byte(24), byte(0)};
    return YColor{byte(0), byte(8), byte(16), 255};
}
