#pragma once
// Test helpers for failures: EXPECT_YEXCEPTION checks the YException a statement throws; Thrown and
// ThrownMessage hand the exception, or its text, to tests that compare them in tables.
#include "core/YException.h"
#include "core/YSystemText.h"
#include "tests/support/YTestText.h"

#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

// An expected message in any form a test writes it; 8-bit texts are UTF-8.
class YExpectedMessage {
public:
    YExpectedMessage(const char16_t* text) : m_text(YString(text)) {}
    YExpectedMessage(const std::u16string& text)
        : m_text(YString::FromUnits(text.data(), int(text.size()))) {}
    YExpectedMessage(const YString& text) : m_text(text) {}
    YExpectedMessage(const char* utf8) : m_text(YFromSystemText(utf8)) {}
    YExpectedMessage(const std::string& utf8) : m_text(YFromSystemText(utf8)) {}

    const YString& Text() const { return m_text; }

private:
    YString m_text;
};

// A statement to run and its source, for the failure message.
struct YTestStatement {
    const char* source;
    std::function<void()> run;
};

// Whether the statement throws a YException with the text and code, made the usual way (empty
// context). Has the shape EXPECT_PRED_FORMAT3 calls; the source texts come with the statement.
inline testing::AssertionResult YThrowsYException(const char*, const char*, const char*,
                                                  const YTestStatement& statement,
                                                  const YExpectedMessage& text, int code)
{
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << statement.source << "\n   threw ";
    try {
        statement.run();
        failure << "nothing";
    } catch (const YException& e) {
        // Unit by unit: YString's own comparison is what is under test elsewhere.
        if (U16(e.message) == U16(text.Text()) && e.code == code && e.context.IsEmpty())
            return testing::AssertionSuccess();
        failure << testing::PrintToString(e.message) << " code " << e.code;
        if (!e.context.IsEmpty())
            failure << " context " << testing::PrintToString(e.context);
    } catch (const std::exception& e) {
        failure << "a foreign exception: " << e.what();
    } catch (...) {
        failure << "something other than a YException";
    }
    return failure << "\nexpected " << testing::PrintToString(text.Text()) << " code " << code;
}

// Fails the test unless statement throws a YException whose message is text and whose code is
// code. Further text can be streamed in with <<, as into the other EXPECT_ macros.
#define EXPECT_YEXCEPTION(statement, text, code)                                                   \
    EXPECT_PRED_FORMAT3(YThrowsYException, (YTestStatement{#statement, [&] { statement; }}),       \
                        (text), (code))

// The YException call throws; one with the text "no exception" and code -1 when it returns, so that
// tables can hold "no failure" as an outcome.
inline YException Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const YException& e) {
        return e;
    }
    return YException("no exception", -1);
}

// The message of the YException call throws, for tests that look only at the text. Fails the test
// at the caller's line when call returns.
inline YString ThrownMessage(const std::function<void()>& call, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE())
{
    try {
        call();
    } catch (const YException& e) {
        return e.message;
    }
    ADD_FAILURE_AT(file, line) << "nothing was thrown";
    return YString();
}
