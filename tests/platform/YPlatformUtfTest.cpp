/*
 * Checks the UTF-8 and UTF-16 converters against each other and against fixed bytes. Well-formed
 * text must come back unchanged, and malformed input must yield U+FFFD in place of the bad units
 * while its valid neighbours survive.
 */
#include "platform/YPlatformUtf.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::u16string Utf16(const std::string& bytes)
{
    return YPlatformUtf16(bytes.data(), bytes.size());
}

TEST(YPlatformUtf, WellFormedTextTravelsBothWays)
{
    const std::u16string texts[] = {u"", u"abc", u"Grüße ✓", u"\U0001F3B5 and \u00FF", u"a\0b"};
    for (const std::u16string& text : texts) {
        const std::string bytes = YPlatformUtf8(text);
        EXPECT_EQ(Utf16(bytes), text);
    }
    // A round trip alone would also pass if both directions shared a mistake, so these two pin the
    // encoded bytes.
    EXPECT_EQ(YPlatformUtf8(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(YPlatformUtf8(u"\U0001F3B5"), "\xF0\x9F\x8E\xB5");
}

TEST(YPlatformUtf, MalformedInputBecomesReplacementCharacters)
{
    const struct {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"\xFF", u"\uFFFD"},                      // never a lead byte
        {"\x80x", u"\uFFFDx"},                    // a lone continuation byte
        {"\xC3", u"\uFFFD"},                      // cut at the end
        {"\xC3(", u"\uFFFD("},                    // cut by another character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},  // overlong '/' in three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(c.bytes), c.units) << c.bytes.size();
    // A high surrogate with nothing after it becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(YPlatformUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // The expected literal is split because "\xBDa" would read the a as another hex digit.
    EXPECT_EQ(YPlatformUtf8(std::u16string{char16_t(0xDC00), u'a'}), "\xEF\xBF\xBD" "a");
}

} // namespace
