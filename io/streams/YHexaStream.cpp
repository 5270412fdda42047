/*
 * Translates between bytes and pairs of hexadecimal digits, passing the digits to or from an inner
 * stream in pieces through a buffer on the stack. The free function at the end decodes a text held
 * in memory instead.
 */
#include "io/streams/YHexaStream.h"

#include "core/YTextConversion.h"

#include <algorithm>
#include <cstdint>

namespace {

const char kDigits[] = "0123456789ABCDEF";
constexpr int kPiece = 128;  // bytes per write to or read from the inner stream

} // namespace

void YHexaStream::Write(const void* bytes, int count)
{
    const auto* next = static_cast<const uint8_t*>(bytes);
    char digits[2 * kPiece];
    while (count > 0) {
        int piece = std::min(count, kPiece);
        for (int i = 0; i < piece; ++i) {
            // The high half comes first: byte 47 (0x2F) gives 47 >> 4 = 2 and 47 & 15 = 15, hence
            // "2F".
            digits[2 * i] = kDigits[next[i] >> 4];
            digits[2 * i + 1] = kDigits[next[i] & 15];
        }
        m_inner->Write(digits, 2 * piece);
        next += piece;
        count -= piece;
    }
}

int YHexaStream::Read(void* buffer, int count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    char digits[2 * kPiece];
    int total = 0;
    while (count > 0) {
        int piece = std::min(count, kPiece);
        // A negative result counts as nothing read, and halving drops an unpaired digit: 7
        // characters give 3 pairs.
        int pairs = std::max(m_inner->Read(digits, 2 * piece), 0) / 2;
        for (int i = 0; i < pairs; ++i)
            out[total + i] = uint8_t(YHexDigitValue(YChar(uint8_t(digits[2 * i]))) * 16
                                     + YHexDigitValue(YChar(uint8_t(digits[2 * i + 1]))));
        total += pairs;
        // A short piece ends the read, so the total may be less than the caller asked for.
        if (pairs < piece)
            break;
        count -= pairs;
    }
    return total;
}

void YReadHexText(YStream& target, const YString& text)
{
    int pairs = text.GetLength() / 2;
    for (int i = 0; i < pairs; ++i) {
        uint8_t byte = uint8_t(YHexDigitValue(text[2 * i]) * 16 + YHexDigitValue(text[2 * i + 1]));
        target.Write(&byte, 1);
    }
}
