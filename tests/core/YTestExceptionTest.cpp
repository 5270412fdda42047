// The failure helpers themselves: a check that passes when nothing is thrown would hide every
// missing failure in the other tests.
#include "core/YException.h"
#include "tests/support/YTestException.h"
#include "tests/support/YTestText.h"

#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

TEST(YTestException, ExpectFailsUnlessExactlyThatExceptionIsThrown)
{
    // Each case departs from the expected exception, text "Expected." with code 0 and no context,
    // in one respect, and failure is the part of the report that shows which one.
    struct Case {
        const char* what;
        std::function<void()> statement;
        const char* failure;
    };
    const Case cases[] = {
        {"nothing", [] {}, "threw nothing"},
        {"another text", [] { throw YException("Other."); }, "threw \"Other.\" code 0"},
        {"another code", [] { throw YException("Expected.", 1); }, "threw \"Expected.\" code 1"},
        {"a context", [] { throw YException("here", "Expected.", 0); }, "context \"here\""},
        {"a standard exception", [] { throw std::runtime_error("boom"); },
         "foreign exception: boom"},
        {"anything else", [] { throw 7; }, "something other than a YException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The inner check must fail exactly once, with c.failure in its message; if it passed,
        // this line would fail.
        EXPECT_NONFATAL_FAILURE(EXPECT_YEXCEPTION(c.statement(), "Expected.", 0), c.failure);
    }
}

TEST(YTestException, ExpectComparesTheTextAsUnitsWhateverItsForm)
{
    const YString accented(u"\u00C9t\u00E9");
    EXPECT_YEXCEPTION(throw YException(accented), u"\u00C9t\u00E9", 0);
    EXPECT_YEXCEPTION(throw YException(accented), std::u16string(u"\u00C9t\u00E9"), 0);
    EXPECT_YEXCEPTION(throw YException(accented), accented, 0);
    EXPECT_YEXCEPTION(throw YException(accented), "\xC3\x89t\xC3\xA9", 0) << "8-bit text is UTF-8";
    // Byte C9 opens a two-byte UTF-8 sequence but a t follows, so these bytes are no spelling of
    // the text and the comparison has to fail.
    EXPECT_NONFATAL_FAILURE(EXPECT_YEXCEPTION(throw YException(accented), "\xC9t\xE9", 0),
                            "threw \"\\u00C9t\\u00E9\"");
}

TEST(YTestException, ThrownMessageFailsWhenNothingIsThrown)
{
    // The helper returns the text alone: code 3 leaves no trace in the result.
    EXPECT_EQ(U16(ThrownMessage([] { throw YException("Expected.", 3); })), u"Expected.");
    EXPECT_NONFATAL_FAILURE(ThrownMessage([] {}), "nothing was thrown");
}
