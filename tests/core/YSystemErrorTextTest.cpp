/*
 * Checks the text given for the current errno value, both set by hand and left by a failed file
 * call, with a fixed sentence for numbers the system does not know.
 */
#include "core/YSystemErrorText.h"
#include "tests/support/YTestText.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>

TEST(YGetSystemErrorText, DescribesTheLastError)
{
    struct Case {
        int error;
        const char16_t* text;
    };
    const Case cases[] = {
        {ENOENT, u"No such file or directory"},
        {EACCES, u"Permission denied"},
        {ENOSPC, u"No space left on device"},
        {0, u"Success"},
        // Numbers the system has no text for.
        {99999, u"No error description available."},
        {-1, u"No error description available."},
    };
    for (const Case& c : cases) {
        // Set directly before the call, because library calls in between may change errno.
        errno = c.error;
        EXPECT_EQ(U16(YGetSystemErrorText()), c.text) << "errno " << c.error;
    }
}

TEST(YGetSystemErrorText, AfterOpeningAMissingFile)
{
    errno = 0;
    ASSERT_EQ(std::fopen("/nonexistent-folder-of-the-test/missing.txt", "rb"), nullptr);
    EXPECT_EQ(U16(YGetSystemErrorText()), u"No such file or directory");
}
